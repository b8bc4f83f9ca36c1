/*
 * Checks that UpdaterReplacement::run copies each received updater over the file sorvanel in the
 * program folder and removes the source afterwards. It returns a list of failure texts, where an
 * empty list means every step succeeded. The sources are taken in a fixed order
 * (IMG/promo/Sorvanel.exe, receber/pedido/Sorvanel._zip, receber/tudo/Sorvanel._zip), so a later
 * source overwrites an earlier one, and names match whatever their case. A source that fails stays
 * in place and does not stop the sources after it. The replaced updater must be executable.
 */
#include "core/startup/UpdaterReplacement.h"

#include "support/TempProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using core::UpdaterReplacement;
using testing_support::TempProgramFolder;

namespace {

TEST(UpdaterReplacementTest, EachReceivedUpdaterIsConsumedInOrderAndTheLastOneWins)
{
    struct Case
    {
        // Each file's content is its own path, so the updater's final content shows which source
        // was applied last.
        QStringList present;   // files written, each with its own name as content
        QByteArray expected;   // the updater afterwards
    };
    // The third case uses IMG/PROMO and sorvanel.EXE to show that case does not matter; the
    // receber/tudo file still comes last and wins.
    const QList<Case> cases{
        {{QStringLiteral("IMG/promo/Sorvanel.exe")}, "IMG/promo/Sorvanel.exe"},
        {{QStringLiteral("receber/pedido/Sorvanel._zip")}, "receber/pedido/Sorvanel._zip"},
        {{QStringLiteral("IMG/PROMO/sorvanel.EXE"), QStringLiteral("receber/tudo/sorvanel._zip")},
         "receber/tudo/sorvanel._zip"},
        {{QStringLiteral("IMG/promo/Sorvanel.exe"), QStringLiteral("receber/pedido/Sorvanel._zip"),
          QStringLiteral("receber/tudo/Sorvanel._zip")},
         "receber/tudo/Sorvanel._zip"},
    };
    for (const Case& c : cases) {
        TempProgramFolder folder;
        folder.write(QStringLiteral("sorvanel"), "old updater");
        for (const QString& file : c.present)
            folder.write(file, file.toUtf8());

        EXPECT_TRUE(UpdaterReplacement::run().isEmpty());

        EXPECT_EQ(folder.read(QStringLiteral("sorvanel")), c.expected) << c.present.join(u',').toStdString();
        for (const QString& file : c.present)
            EXPECT_FALSE(folder.exists(file)) << file.toStdString();
        EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("sorvanel"))).isExecutable());
    }
}

TEST(UpdaterReplacementTest, WithoutAReceivedUpdaterNothingChanges)
{
    TempProgramFolder folder;
    folder.write(QStringLiteral("sorvanel"), "old updater");
    // A package with another name is not an updater source: it stays, and the old updater is kept.
    folder.write(QStringLiteral("receber/tudo/versaoatu._zip"), "package");
    EXPECT_TRUE(UpdaterReplacement::run().isEmpty());
    EXPECT_EQ(folder.read(QStringLiteral("sorvanel")), "old updater");
    EXPECT_TRUE(folder.exists(QStringLiteral("receber/tudo/versaoatu._zip")));
}

TEST(UpdaterReplacementTest, AFailedCopyKeepsBothTheUpdaterAndItsSource)
{
    TempProgramFolder folder;
    folder.write(QStringLiteral("sorvanel"), "old updater");
    // A folder where the received updater should be cannot be read as a file.
    folder.write(QStringLiteral("receber/pedido/Sorvanel._zip/x"), "");
    folder.write(QStringLiteral("receber/tudo/Sorvanel._zip"), "new updater");

    const QStringList failures = UpdaterReplacement::run();

    // Exactly one failure is reported, and it names the source that could not be read.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().contains(QStringLiteral("Sorvanel._zip")));
    EXPECT_TRUE(folder.exists(QStringLiteral("receber/pedido/Sorvanel._zip")));
    // The source after it still applies.
    EXPECT_EQ(folder.read(QStringLiteral("sorvanel")), "new updater");
    EXPECT_FALSE(folder.exists(QStringLiteral("receber/tudo/Sorvanel._zip")));
}

TEST(UpdaterReplacementTest, AnUpdaterThatCannotBeReplacedKeepsItsSource)
{
    TempProgramFolder folder;
    // A folder in the updater's place cannot be replaced by a file.
    folder.write(QStringLiteral("sorvanel/x"), "");
    folder.write(QStringLiteral("IMG/promo/Sorvanel.exe"), "new updater");
    // When the updater's place holds a folder, the copy fails once and the source is left for a
    // later run.
    EXPECT_EQ(UpdaterReplacement::run().size(), 1);
    EXPECT_TRUE(folder.exists(QStringLiteral("IMG/promo/Sorvanel.exe")));
}

} // namespace
