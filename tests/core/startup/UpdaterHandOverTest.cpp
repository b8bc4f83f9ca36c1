/*
 * Checks the hand-over to the updater at startup: which waiting package calls for it, how it is
 * launched, and the message made from a failed launch. packageWaiting takes no path and reads the
 * TempProgramFolder the test has set up. start receives the launch as an injected function, so the
 * tests record the program, arguments and working folder it is given, or hand back a failure,
 * without starting any process.
 */
#include "core/startup/UpdaterHandOver.h"

#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

using core::UpdaterHandOver;
using platform::os::Status;
using testing_support::TempProgramFolder;

namespace {

TEST(UpdaterHandOverTest, OnlyAPackageWaitingInReceberPedidoCallsForTheUpdater)
{
    struct Case
    {
        QString file;
        bool waiting;
    };
    // Only versaoatu._zip and cargajson._zip under receber/pedido call for the updater, matched
    // whatever the case of folder and file names. The same names under receber/tudo, or another
    // name under receber/pedido, do not. An empty name means nothing is written.
    const QList<Case> cases{
        {QString(), false},
        {QStringLiteral("receber/pedido/versaoatu._zip"), true},
        {QStringLiteral("Receber/Pedido/CARGAJSON._ZIP"), true},
        {QStringLiteral("receber/tudo/versaoatu._zip"), false},
        {QStringLiteral("receber/tudo/cargaJSON._zip"), false},
        {QStringLiteral("receber/pedido/outro._zip"), false},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, so a file written by one case cannot make the next case's
        // answer true.
        TempProgramFolder folder;
        if (!c.file.isEmpty())
            folder.write(c.file, "package");
        EXPECT_EQ(UpdaterHandOver::packageWaiting(), c.waiting) << c.file.toStdString();
    }
}

TEST(UpdaterHandOverTest, TheUpdaterGetsTheWholeProgramPathAsOneArgument)
{
    TempProgramFolder folder;
    QString program;
    QStringList arguments;
    QString workingFolder;
    const auto starter = [&](const QString& p, const QStringList& a, const QString& w) {
        program = p;
        arguments = a;
        workingFolder = w;
        return Status();
    };
    // The path holds a space; the test expects it to arrive as one argument, not split at the
    // space.
    const QString self = folder.file(QStringLiteral("pasta com espaços/tessora"));

    EXPECT_TRUE(UpdaterHandOver::start(self, starter).ok());

    // The updater and the working folder come from the program folder, not from the folder that
    // holds self.
    EXPECT_EQ(program, folder.file(QStringLiteral("sorvanel")));
    EXPECT_EQ(arguments, QStringList{self});
    EXPECT_EQ(workingFolder, folder.path());
}

TEST(UpdaterHandOverTest, AFailedStartIsReturnedForTheMessage)
{
    TempProgramFolder folder;
    const auto failing = [](const QString&, const QStringList&, const QString&) {
        return Status::failure(QStringLiteral("sorvanel: No such file or directory"));
    };
    const Status started = UpdaterHandOver::start(QStringLiteral("/x/tessora"), failing);
    ASSERT_FALSE(started.ok());
    // The message is a fixed first line, the starter's error text and a fixed last line, joined by
    // \r.
    EXPECT_EQ(UpdaterHandOver::failureMessage(started.error()),
              QStringLiteral("Não foi possível iniciar o atualizador:\rsorvanel: No such file or directory\r"
                             "O Tessora será iniciado normalmente."));
}

} // namespace
