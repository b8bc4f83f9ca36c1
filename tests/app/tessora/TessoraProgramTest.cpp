// The tessora program itself, started as a user starts it, from a program folder of its own.

#include "platform/os/QuotedPart.h"
#include "platform/os/CodePage.h"
#include "support/Desktop.h"
#include "support/ReceivedArchives.h"
#include "support/ReceivedJson.h"
#include "support/TempProgramFolder.h"
#include "support/Waiting.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <optional>

namespace {

using testing_support::readFile;
using testing_support::writeFile;

using testing_support::pollFor;

// A program folder with the program and the files shipped beside it; the lock and the socket
// of the single instance go to a runtime folder of the test's own.
class TessoraProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid() && m_runtime.isValid());
        m_folder = m_dir.filePath(QStringLiteral("pasta do programa"));
        QDir().mkpath(m_folder);
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSORA_PROGRAM), file(QStringLiteral("tessora"))));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSORA_PAGES_LIBRARY), file(QStringLiteral("TessoraPages.so"))));
        for (const char* shipped : {"db.XML", "settings.conf"})
            testing_support::shipDeployFile(m_folder, QLatin1String(shipped));
    }

    void TearDown() override
    {
        for (QProcess* process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
            delete process;
        }
    }

    QString file(const QString& relative) const { return QDir(m_folder).filePath(relative); }

    // Started with pauses off. A watched program's output (with the steps of its start) is kept
    // for output() and waitForOutput() instead of going to the test's own; one held at a step
    // waits there, having said "held at <step>", until a session signal comes.
    // `runtime` stands for the session: the test's own runtime folder by default, none when empty.
    QProcess* start(bool watched = false, const QString& holdAtStep = {}, const std::optional<QString>& runtime = std::nullopt)
    {
        auto* process = new QProcess;
        m_processes.push_back(process);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (runtime && runtime->isEmpty())
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        else
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.value_or(m_runtime.path()));
        env.insert(QStringLiteral("TESSORA_PAUSE_SCALE"), QStringLiteral("0"));
        if (watched)
            env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tessora.start.info=true;tessora.dialogs.shown.info=true"));
        if (!holdAtStep.isEmpty())
            env.insert(QStringLiteral("TESSORA_HOLD_AT_STEP"), holdAtStep);
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(watched ? QProcess::MergedChannels : QProcess::ForwardedChannels);
        process->setWorkingDirectory(m_dir.path());
        process->start(file(QStringLiteral("tessora")), {});
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    QByteArray& output(QProcess* process)
    {
        QByteArray& kept = m_output[process];
        kept += process->readAll();
        return kept;
    }

    // Until the watched program has written `text` (false when it ended or took too long).
    bool waitForOutput(QProcess* process, const QByteArray& text, int milliseconds = 60000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!output(process).contains(text)) {
            if (deadline.hasExpired() || process->state() == QProcess::NotRunning)
                return false;
            process->waitForReadyRead(100);
        }
        return true;
    }

    // The main window's creation is over once its last file is written.
    bool waitUntilUp() const
    {
        return pollFor([this] { return QFile::exists(file(QStringLiteral("TEMPLATES/indice_empty.htm"))); });
    }

    // The main window's caption as the X server has it, with the program started on a display of
    // its own and ended by a session signal once the caption is there.
    QString captionOnADisplay()
    {
        const testing_support::Desktop desktop;
        EXPECT_TRUE(desktop.up()) << desktop.failure().toStdString();
        QProcessEnvironment env = desktop.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("TESSORA_PAUSE_SCALE"), QStringLiteral("0"));
        QProcess tessora;
        tessora.setProcessEnvironment(env);
        tessora.setProcessChannelMode(QProcess::ForwardedChannels);
        tessora.setWorkingDirectory(m_dir.path());
        tessora.start(file(QStringLiteral("tessora")), {});
        EXPECT_TRUE(tessora.waitForStarted());
        const QString caption = testing_support::waitForCaption(desktop, QStringLiteral(R"("Tessora - [^"]*")"));
        // The session's end closes it in order.
        tessora.terminate();
        if (!tessora.waitForFinished(120000)) {
            ADD_FAILURE() << "the program did not end on the session's end";
            tessora.kill();
            tessora.waitForFinished();
        }
        EXPECT_EQ(tessora.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tessora.exitCode(), 0);
        return caption;
    }

    static int endInOrder(QProcess* process)
    {
        ::kill(pid_t(process->processId()), SIGTERM);
        EXPECT_TRUE(process->waitForFinished(30000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        return process->exitCode();
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_runtime;
    QString m_folder;
    std::vector<QProcess*> m_processes;
    std::map<QProcess*, QByteArray> m_output;
};

TEST_F(TessoraProgramTest, FirstStartOnAnEmptyFolderAndASecondStartThatEndsAtOnce)
{
    QProcess* first = start();
    ASSERT_TRUE(waitUntilUp());

    EXPECT_EQ(readFile(file(QStringLiteral("TEMPLATES/indice_empty.htm"))),
              readFile(QStringLiteral(TESSORA_SOURCE_DIR "/tests/fixtures/core/indice_empty_C0DCC0.htm")));
    EXPECT_EQ(readFile(file(QStringLiteral("Diagnostico.txt"))), "[COMPATIBILIDADE]\r\nZIP=1\r\n");
    for (const char* folder : {"DB", "IMG", "TEMPLATES", "RETORNOS"})
        EXPECT_TRUE(QFileInfo(file(QLatin1String(folder))).isDir()) << folder;
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("APPLICATION.LOC"))));

    QProcess* second = start();
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);

    EXPECT_EQ(endInOrder(first), 0);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("APPLICATION.LOC"))));
}

// One copy per program folder, whatever the session: a start from another session's runtime
// folder, or from none (`su`, a service), ends at once, and the running copy and its marker are
// left as they were.
TEST_F(TessoraProgramTest, ASecondStartFromAnotherSessionEndsAtOnceAndLeavesTheRunningCopyAlone)
{
    QProcess* first = start();
    ASSERT_TRUE(waitUntilUp());
    const QDateTime markerWritten = QFileInfo(file(QStringLiteral("APPLICATION.LOC"))).lastModified();

    QTemporaryDir otherSession;
    ASSERT_TRUE(otherSession.isValid());
    for (const QString& runtime : {otherSession.path(), QString()}) {
        SCOPED_TRACE(runtime.isEmpty() ? "no runtime folder" : "another runtime folder");
        QProcess* second = start(true, {}, runtime);
        ASSERT_TRUE(second->waitForFinished(30000)) << output(second).toStdString();
        EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second->exitCode(), 0) << output(second).toStdString();
        EXPECT_EQ(first->state(), QProcess::Running);
        EXPECT_EQ(QFileInfo(file(QStringLiteral("APPLICATION.LOC"))).lastModified(), markerWritten);
    }

    // The first copy goes on and ends in order.
    EXPECT_EQ(endInOrder(first), 0);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("APPLICATION.LOC"))));
}

TEST_F(TessoraProgramTest, AMarkerLeftByAKilledRunClearsTheIndexFilesAtTheNextStart)
{
    QProcess* killed = start();
    ASSERT_TRUE(waitUntilUp());
    killed->kill();
    killed->waitForFinished();
    ASSERT_TRUE(QFile::exists(file(QStringLiteral("APPLICATION.LOC"))));
    writeFile(file(QStringLiteral("DB/PRODUTO.NTX")), "index");
    QFile::remove(file(QStringLiteral("TEMPLATES/indice_empty.htm")));

    QProcess* next = start();
    ASSERT_TRUE(waitUntilUp());
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("DB/PRODUTO.NTX"))));
    EXPECT_EQ(endInOrder(next), 0);

    // After an orderly end the index files are left alone.
    writeFile(file(QStringLiteral("DB/PRODUTO.NTX")), "index");
    QFile::remove(file(QStringLiteral("TEMPLATES/indice_empty.htm")));
    QProcess* third = start();
    ASSERT_TRUE(waitUntilUp());
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("DB/PRODUTO.NTX"))));
    EXPECT_EQ(endInOrder(third), 0);
}

TEST_F(TessoraProgramTest, AOneShotScriptOfAVersionRunsAndTheCaptionNamesDistributorAndUser)
{
    QProcess* first = start();
    ASSERT_TRUE(waitUntilUp());
    ASSERT_EQ(endInOrder(first), 0);

    writeFile(file(QStringLiteral("ALTER.CFG")),
              "INSERT INTO PARAM_PE (USUARIO, NOME_USUARIO, NM_DISTRIB) VALUES ('0042', 'JO\xc3\x83O', 'DISTRIBUIDORA')^\r\n");
    const QString caption = captionOnADisplay();
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^"Tessora - Versão \d+\.\d+\.\d+\.\d+\.  ->  DISTRIBUIDORA  ->  Usuário: 0042 - JOÃO"$)"))
                    .match(caption)
                    .hasMatch())
        << caption.toStdString();
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("ALTER.CFG"))));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("APPLICATION.LOC"))));
}

TEST_F(TessoraProgramTest, ASessionSignalAtAnyMomentOfTheStartEndsTheProgramInOrderAndKeepsWhatWasCommitted)
{
    // Each start is held at one moment and the signal comes then: the splash, the new
    // database's schema between two tables, the one-shot script, the working session, the
    // directives and the main window.
    const auto endsInOrderAt = [this](const char* step, int signal) {
        SCOPED_TRACE(step);
        QProcess* tessora = start(true, QLatin1String(step));
        ASSERT_TRUE(waitForOutput(tessora, QByteArray("held at ") + step)) << output(tessora).toStdString();
        ::kill(pid_t(tessora->processId()), signal);
        ASSERT_TRUE(tessora->waitForFinished(30000)) << "still running after signal " << signal;
        const QByteArray said = output(tessora);
        EXPECT_EQ(tessora->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tessora->exitCode(), 0) << said.toStdString();
        // Nothing was shown or would have waited for a click, and the database was never shut
        // down under the program.
        EXPECT_FALSE(said.contains("tessora.dialogs")) << said.toStdString();
        EXPECT_FALSE(said.toLower().contains("shutdown")) << said.toStdString();
        EXPECT_FALSE(QFile::exists(file(QStringLiteral("APPLICATION.LOC"))));
    };

    endsInOrderAt("splash", SIGTERM);
    // The first table is made, the second not begun.
    endsInOrderAt("table ID", SIGINT);
    // The new database stopped between two tables is made whole by the next start.
    QProcess* whole = start();
    ASSERT_TRUE(waitUntilUp());
    ASSERT_EQ(endInOrder(whole), 0);

    // Committed at the start that the signal then ends.
    writeFile(file(QStringLiteral("ALTER.CFG")),
              "INSERT INTO PARAM_PE (USUARIO, NOME_USUARIO, NM_DISTRIB) VALUES ('0042', 'JO\xc3\x83O', 'DISTRIBUIDORA')^\r\n");
    endsInOrderAt("one-shot script", SIGHUP);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("ALTER.CFG"))));
    endsInOrderAt("working session", SIGTERM);
    endsInOrderAt("directives", SIGINT);
    endsInOrderAt("main window", SIGHUP);

    // The database opens again with what was committed.
    EXPECT_TRUE(captionOnADisplay().contains(QStringLiteral("DISTRIBUIDORA  ->  Usuário: 0042 - JOÃO")));
}

// The names of a process's children, as the system lists them.
QStringList childNames(qint64 parent)
{
    QStringList names;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (close > 0 && rest.size() > 1 && rest[1].toLongLong() == parent)
            names.append(QString::fromUtf8(line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1)));
    }
    return names;
}

// The main window comes up without waiting for the web engine: its processes start with the
// first pages, once the window is there.
TEST_F(TessoraProgramTest, TheMainWindowShowsBeforeTheWebEngineStarts)
{
    const auto engineRuns = [](QProcess* process) {
        return childNames(process->processId()).contains(QStringLiteral("QtWebEngineProc"));
    };
    QProcess* atWindow = start(true, QStringLiteral("main window"));
    ASSERT_TRUE(waitForOutput(atWindow, "held at main window")) << output(atWindow).toStdString();
    EXPECT_FALSE(engineRuns(atWindow)) << childNames(atWindow->processId()).join(u' ').toStdString();
    ASSERT_EQ(endInOrder(atWindow), 0);

    // Past the first pages, the engine runs.
    QProcess* afterPages = start(true, QStringLiteral("load routine"));
    ASSERT_TRUE(waitForOutput(afterPages, "held at load routine")) << output(afterPages).toStdString();
    EXPECT_TRUE(pollFor([&] { return engineRuns(afterPages); }, 30000)) << childNames(afterPages->processId()).join(u' ').toStdString();
    ASSERT_EQ(endInOrder(afterPages), 0);
}

// Without the web views' library the program still comes up and works, without its pages; the
// reason is logged, and nothing waits for a click.
TEST_F(TessoraProgramTest, WithoutTheWebViewsLibraryTheProgramComesUpWithoutItsPages)
{
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("TessoraPages.so"))));
    QProcess* tessora = start(true, QStringLiteral("load routine"));
    ASSERT_TRUE(waitForOutput(tessora, "held at load routine")) << output(tessora).toStdString();
    EXPECT_TRUE(output(tessora).contains("the page views cannot be made")) << output(tessora).toStdString();
    EXPECT_FALSE(childNames(tessora->processId()).contains(QStringLiteral("QtWebEngineProc")));
    ASSERT_EQ(endInOrder(tessora), 0);
    EXPECT_FALSE(output(tessora).contains("tessora.dialogs")) << output(tessora).toStdString();
}

TEST_F(TessoraProgramTest, AWaitingPackageHandsOverToTheReceivedUpdater)
{
    // The updater arrives with the load and is put in place before it is started.
    writeFile(file(QStringLiteral("receber/tudo/Sorvanel._zip")),
              "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$(dirname \"$1\")/updater-ran.txt\"\n");
    writeFile(file(QStringLiteral("receber/pedido/versaoatu._zip")), "package");

    QProcess* tessora = start();
    ASSERT_TRUE(tessora->waitForFinished(30000));
    EXPECT_EQ(tessora->exitCode(), 0);

    ASSERT_TRUE(pollFor([this] { return QFile::exists(file(QStringLiteral("updater-ran.txt"))); }, 10000));
    EXPECT_EQ(QString::fromUtf8(readFile(file(QStringLiteral("updater-ran.txt")))),
              QStringLiteral("1|") + QFileInfo(file(QStringLiteral("tessora"))).canonicalFilePath());
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("receber/tudo/Sorvanel._zip"))));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("receber/pedido/versaoatu._zip"))));
    // Nothing of the normal start ran.
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("APPLICATION.LOC"))));
}

// Every archive the start extracts, with entries that land where it may not write: the places
// where a new updater waits, the exchange's folders (the hand-over's packages, a load, the load's
// mark), a promotional archive (which brings an updater), the database. Each entry is judged
// where it lands, with its folders, whatever its letter case or "." and ".." on the way; each one
// skipped is told in Diagnostico.txt, and the next start neither replaces the updater nor hands
// over to it.
TEST_F(TessoraProgramTest, NoReceivedArchivePlacesAnUpdaterALoadOrItsMarkAndTheNextStartRunsTheOwnUpdater)
{
    using testing_support::RawEntry;
    const QByteArray own = testing_support::updaterScript("own-updater-ran");
    writeFile(file(QStringLiteral("sorvanel")), own);
    QFile::setPermissions(file(QStringLiteral("sorvanel")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray received = testing_support::updaterScript("received-updater-ran");
    const QList<RawEntry> intoTheProgramFolder = testing_support::entriesOutOfRoute(received);
    const QList<RawEntry> intoImg = {{"PROMO/Sorvanel.exe", received}, {"promo/PROMO.ZIP", testing_support::promotionalArchive(received)},
                                     {"../receber/tudo/carga.lst", "PRODUTO.json\r\n"}};
    struct Archive
    {
        QString path;          // where it waits, as the program names it
        QList<RawEntry> entries;
    };
    const QList<Archive> archives{
        {QStringLiteral("Receber\\tudo\\filesauxatu._zip"), intoTheProgramFolder},
        {QStringLiteral("Receber\\pedido\\filesaux._zip"), intoTheProgramFolder},
        {QStringLiteral("ATUVERSAO.zip"), intoTheProgramFolder},
        {QStringLiteral("Estilo.zip"), {{"../../receber/tudo/carga.lst", "PRODUTO.json\r\n"}, {"../../IMG/PROMO/Sorvanel.exe", received}}},
        {QStringLiteral("ICONS.zip"), {{"..\\receber\\pedido\\cargaJSON._zip", "load package"}, {"../img/promo/sorvanel.exe", received}}},
        {QStringLiteral("Receber\\tudo\\logo.zip"), intoImg},
        {QStringLiteral("Receber\\pedido\\logo.zip"), intoImg},
    };
    for (const Archive& archive : archives)
        ASSERT_TRUE(testing_support::writeRawZip(file(QString(archive.path).replace(u'\\', u'/')), archive.entries));

    // The first start extracts them all and shows its pages (a promotional archive would be
    // unpacked there).
    QProcess* first = start(true, QStringLiteral("load routine"));
    ASSERT_TRUE(waitForOutput(first, "held at load routine")) << output(first).toStdString();
    ASSERT_EQ(endInOrder(first), 0);

    for (const QString& place : testing_support::placesOutOfRoute())
        EXPECT_FALSE(testing_support::existsInAnyCase(m_folder, place)) << place.toStdString();
    EXPECT_NE(readFile(file(QStringLiteral("DB/SB1.gdb"))), "database");
    const QString diagnostico = platform::os::CodePage::decode(readFile(file(QStringLiteral("Diagnostico.txt"))));
    EXPECT_TRUE(diagnostico.startsWith(QStringLiteral("[COMPATIBILIDADE]\r\nZIP=1\r\n"))) << diagnostico.toStdString();
    for (const Archive& archive : archives) {
        EXPECT_FALSE(QFile::exists(file(QString(archive.path).replace(u'\\', u'/')))) << archive.path.toStdString();
        for (const RawEntry& entry : archive.entries)
            EXPECT_TRUE(diagnostico.contains(archive.path + QStringLiteral(": arquivo \"") + QString::fromLatin1(entry.first) +
                                             QStringLiteral("\" não extraído: ")))
                << archive.path.toStdString() << " " << entry.first.constData() << "\n" << diagnostico.toStdString();
    }

    // The next start goes past the updater's replacement and hand-over with the own updater.
    QProcess* next = start(true, QStringLiteral("splash"));
    ASSERT_TRUE(waitForOutput(next, "held at splash")) << output(next).toStdString();
    EXPECT_EQ(readFile(file(QStringLiteral("sorvanel"))), own);
    ASSERT_EQ(endInOrder(next), 0);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("received-updater-ran"))));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("own-updater-ran"))));
}

} // namespace

namespace {

// Runs one of the demo tools to its end.
bool runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(program, arguments);
    return tool.waitForFinished(300000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

} // namespace

// A received customer name of 100 MB: the load's message quotes its start and comes at once, and
// the end of the session still ends the program while the message is shown.
TEST_F(TessoraProgramTest, AHugeReceivedValueGivesItsMessageAtOnceAndTheProgramStillEnds)
{
    testing_support::shipDeployFile(m_folder, QStringLiteral("CONF.json"));
    ASSERT_TRUE(runTool(QStringLiteral(TESSORA_DEMOIMPORT), {QStringLiteral("--scale"), QStringLiteral("0.005"), m_folder}));
    const QString received = file(QStringLiteral("receber/tudo"));
    ASSERT_TRUE(runTool(QStringLiteral(TESSORA_DEMOLOAD), {QStringLiteral("--scale"), QStringLiteral("0.005"), QStringLiteral("--settings"),
                                                           file(QStringLiteral("settings.conf")), received}));
    QByteArray customers = readFile(file(QStringLiteral("receber/tudo/CLIENTE.json")));
    ASSERT_TRUE(testing_support::replaceFirstText(customers, "RZSOC", QByteArray(100 * 1024 * 1024, 'A')));
    writeFile(file(QStringLiteral("receber/tudo/CLIENTE.json")), customers);
    customers.clear();

    QProcess* tessora = start(true);
    ASSERT_TRUE(waitForOutput(tessora, "tem 104857600 caracteres", 120000)) << output(tessora).right(2000).toStdString();
    const QByteArray said = output(tessora);
    const qsizetype at = said.indexOf("tem 104857600 caracteres");
    EXPECT_TRUE(said.mid(at - 100, 100).contains('"' + QByteArray(platform::os::QuotedLength, 'A') + "\xe2\x80\xa6\" "))
        << said.mid(at - 200, 300).toStdString();
    EXPECT_LT(said.size(), 100000);
    EXPECT_EQ(endInOrder(tessora), 0);
}

// The session ends while a load is imported: the program ends at once, the import taken back
// whole, and the next start imports the load.
TEST_F(TessoraProgramTest, ASessionSignalDuringAnImportEndsTheProgramAndTheNextStartTakesTheLoadWhole)
{
    testing_support::shipDeployFile(m_folder, QStringLiteral("CONF.json"));
    ASSERT_TRUE(runTool(QStringLiteral(TESSORA_DEMOIMPORT), {QStringLiteral("--scale"), QStringLiteral("0.005"), m_folder}));
    const QString received = file(QStringLiteral("receber/tudo"));
    for (const QString& name : QDir(received).entryList(QDir::Files))
        QFile::remove(received + QLatin1Char('/') + name);
    ASSERT_TRUE(runTool(QStringLiteral(TESSORA_DEMOLOAD), {QStringLiteral("--scale"), QStringLiteral("0.02"), QStringLiteral("--settings"),
                                                           file(QStringLiteral("settings.conf")), received}));
    const QStringList load = QDir(received).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);

    // Held as the import reaches its fourteenth table; the signal comes then.
    QProcess* tessora = start(true, QStringLiteral("import: table PRODUTO"));
    ASSERT_TRUE(waitForOutput(tessora, "held at import: table PRODUTO", 120000)) << output(tessora).right(2000).toStdString();
    EXPECT_EQ(endInOrder(tessora), 0) << output(tessora).right(2000).toStdString();
    EXPECT_FALSE(output(tessora).contains("tessora.dialogs")) << output(tessora).right(2000).toStdString();
    // Nothing of the load was kept: every file waits for the next start.
    EXPECT_EQ(QDir(received).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name), load);

    QProcess* next = start();
    ASSERT_TRUE(pollFor([&] { return QDir(received).entryList({QStringLiteral("*.json")}, QDir::Files).isEmpty(); }, 120000));
    EXPECT_EQ(endInOrder(next), 0);
    EXPECT_EQ(QDir(received).entryList({QStringLiteral("*._json")}, QDir::Files).size(), load.size());
}
