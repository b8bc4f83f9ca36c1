// What the support archive of an exchange and a version's extra files bring, extracted by the
// connect workflow at its end, and the styles extracted after the exchange; and what the next
// real start makes of it.

#include "ExchangeStation.h"
#include "platform/os/CodePage.h"
#include "support/ReceivedArchives.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using testing_support::RawEntry;
using testing_support::readFile;

// The real program started from the folder as a user starts it, held at the splash (past the
// updater's replacement and hand-over, before the database). Gives what it said until then, or
// until it ended; ends it in order.
QByteArray startHeldAtTheSplash(const QString& folder)
{
    QTemporaryDir runtime;
    QProcess tessora;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("TESSORA_PAUSE_SCALE"), QStringLiteral("0"));
    env.insert(QStringLiteral("TESSORA_HOLD_AT_STEP"), QStringLiteral("splash"));
    tessora.setProcessEnvironment(env);
    tessora.setProcessChannelMode(QProcess::MergedChannels);
    tessora.start(QDir(folder).filePath(QStringLiteral("tessora")), {});
    EXPECT_TRUE(tessora.waitForStarted());
    QByteArray said;
    const QDeadlineTimer deadline(60000);
    while (!said.contains("held at splash") && !deadline.hasExpired() && tessora.state() != QProcess::NotRunning) {
        tessora.waitForReadyRead(100);
        said += tessora.readAll();
    }
    if (tessora.state() != QProcess::NotRunning) {
        ::kill(pid_t(tessora.processId()), SIGTERM);
        EXPECT_TRUE(tessora.waitForFinished(30000));
    }
    return said + tessora.readAll();
}

} // namespace

// The support archive the server sends for the end of the exchange brings what a version's extra
// files may (the mapping, libraries), and neither of them places a new updater, a load, a load's
// mark or a promotional archive: each such entry is told in Diagnostico.txt, and the next start
// runs with the own updater.
TEST(ReceivedArchives, TheSupportFilesBringWhatAVersionMayButNoUpdaterLoadOrMark)
{
    ExchangeStation station;
    ASSERT_TRUE(station.ready());
    ASSERT_TRUE(station.firstLoad());
    testing_support::TempProgramFolder& folder = station.folder;
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSORA_PROGRAM), folder.file(QStringLiteral("tessora"))));
    const QByteArray own = testing_support::updaterScript("own-updater-ran");
    folder.write(QStringLiteral("sorvanel"), own);
    QFile::setPermissions(folder.file(QStringLiteral("sorvanel")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QList<RawEntry> outOfRoute = testing_support::entriesOutOfRoute(testing_support::updaterScript("received-updater-ran"));
    const QByteArray mapping = folder.read(QStringLiteral("CONF.json")) + "\r\n";
    const QByteArray brevanto = readFile(QStringLiteral(TESSORA_BREVANTO_LIBRARY));
    QList<RawEntry> support = outOfRoute;
    support << RawEntry{"CONF.json", mapping} << RawEntry{"Brevanto.so", brevanto} << RawEntry{"TEMPLATES/TITULOM.XHTML", "template"};
    QList<RawEntry> extras = outOfRoute;
    extras << RawEntry{"libversao.so.2", "library"};
    // The support archive comes with a load request's answer; a version left its extra files.
    ASSERT_TRUE(testing_support::writeRawZip(station.serverDir.filePath(QStringLiteral("root/TUDO/filesauxatu._zip")), support));
    ASSERT_TRUE(testing_support::writeRawZip(folder.file(QStringLiteral("ATUVERSAO.zip")), extras));
    // The styles, extracted after the exchange, reach out of their folder only by "..".
    const QList<RawEntry> styles{{"../../IMG/PROMO/Sorvanel.exe", "updater"}, {"..\\..\\receber\\tudo\\carga.lst", "mark"},
                                 {"estilo.css", "css"}};
    ASSERT_TRUE(testing_support::writeRawZip(folder.file(QStringLiteral("Estilo.zip")), styles));

    station.requests.push_back({true, exchange::SolicitarCarga, {}});
    station.wiring->workflow().RunConnectWorkflow(-1);
    SCOPED_TRACE(station.server->log().toStdString());

    EXPECT_FALSE(folder.exists(QStringLiteral("receber/tudo/filesauxatu._zip")));
    EXPECT_FALSE(folder.exists(QStringLiteral("ATUVERSAO.zip")));
    // (Compared whole, shown by size only.)
    EXPECT_TRUE(folder.read(QStringLiteral("CONF.json")) == mapping) << folder.read(QStringLiteral("CONF.json")).size();
    EXPECT_TRUE(folder.read(QStringLiteral("Brevanto.so")) == brevanto) << folder.read(QStringLiteral("Brevanto.so")).size();
    EXPECT_EQ(folder.read(QStringLiteral("TEMPLATES/TITULOM.XHTML")), "template");
    EXPECT_EQ(folder.read(QStringLiteral("libversao.so.2")), "library");
    for (const QString& place : testing_support::placesOutOfRoute())
        EXPECT_FALSE(testing_support::existsInAnyCase(folder.path(), place)) << place.toStdString();
    EXPECT_EQ(folder.read(QStringLiteral("TEMPLATES/CSS/estilo.css")), "css");
    EXPECT_FALSE(folder.exists(QStringLiteral("Estilo.zip")));
    const QString diagnostico = platform::os::CodePage::decode(folder.read(QStringLiteral("Diagnostico.txt")));
    const auto noted = [&diagnostico](const QString& archive, const QByteArray& entry) {
        return diagnostico.contains(archive + QStringLiteral(": arquivo \"") + QString::fromLatin1(entry) + QStringLiteral("\" não extraído: "));
    };
    for (const QString& archive : {QStringLiteral("Receber\\tudo\\filesauxatu._zip"), QStringLiteral("ATUVERSAO.zip")})
        for (const RawEntry& entry : outOfRoute)
            EXPECT_TRUE(noted(archive, entry.first)) << archive.toStdString() << " " << entry.first.constData() << "\n" << diagnostico.toStdString();
    for (const RawEntry& entry : styles.first(2))
        EXPECT_TRUE(noted(QStringLiteral("Estilo.zip"), entry.first)) << entry.first.constData() << "\n" << diagnostico.toStdString();

    const QByteArray said = startHeldAtTheSplash(folder.path());
    EXPECT_TRUE(said.contains("held at splash")) << said.toStdString();
    EXPECT_EQ(folder.read(QStringLiteral("sorvanel")), own);
    EXPECT_FALSE(folder.exists(QStringLiteral("received-updater-ran")));
    EXPECT_FALSE(folder.exists(QStringLiteral("own-updater-ran")));
}
