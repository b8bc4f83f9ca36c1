// The update loop with the real programs in a program folder of the test's own: Tessora finds a
// package, hands over to Sorvanel and halts; Sorvanel installs and starts Tessora again. Which
// Tessora then runs is read from the version marker of the running process's program file.

#include "ExpectedLog.h"
#include "ImmutableFile.h"
#include "platform/os/ProgramVersion.h"
#include "shared/PackageBytes.h"
#include "shared/ProcessTerminator.h"
#include "support/TempProgramFolder.h"
#include "support/Waiting.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <string_view>

namespace {

using package_bytes::entry;
using package_bytes::package;
using package_bytes::readFile;
using package_bytes::writeFile;

using testing_support::pollFor;

// The built Tessora and a copy of it that differs only in its version marker ("TESSORA-VERSION:"
// and a.b.c.d, ended by a zero byte, once in the file): every digit of the version becomes
// another one, so the length and everything else stay as built.
struct Programs
{
    QString oldVersion;
    QString newVersion;
    QByteArray newTessora;
};

const Programs& programs()
{
    static const Programs built = [] {
        Programs p;
        p.oldVersion = platform::os::ProgramVersion::ofFile(QStringLiteral(TESSORA_PROGRAM)).value_or(QString());
        QByteArray bytes = readFile(QStringLiteral(TESSORA_PROGRAM));
        const QByteArray marker = "TESSORA-VERSION:" + p.oldVersion.toLatin1() + '\0';
        const qsizetype at = bytes.indexOf(marker);
        if (p.oldVersion.isEmpty() || at < 0 || bytes.indexOf(marker, at + 1) >= 0)
            return p;
        QByteArray version = p.oldVersion.toLatin1();
        for (char& c : version) {
            if (c >= '0' && c <= '9')
                c = c == '9' ? '8' : '9';
        }
        bytes.replace(at + 16, version.size(), version);
        p.newVersion = QString::fromLatin1(version);
        p.newTessora = bytes;
        return p;
    }();
    return built;
}

// A version package with the new Tessora (quickly deflated: any zlib stream will do).
QByteArray versionPackage(const std::vector<QByteArray>& more = {})
{
    std::vector<QByteArray> entries{entry("tessora", programs().newTessora, 1)};
    entries.insert(entries.end(), more.begin(), more.end());
    return package(entries);
}

class SorvanelProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(programs().newVersion.isEmpty()) << "the version marker of " TESSORA_PROGRAM " was not found once";
        ASSERT_TRUE(m_dir.isValid() && m_runtime.isValid());
        // A blank in the path: Tessora's path must reach Sorvanel as one argument.
        makeProgramFolder(QStringLiteral("pasta do programa"));
    }

    // A program folder with the built programs and the shipped files, which the test then uses.
    void makeProgramFolder(const QString& name)
    {
        QDir().mkpath(m_dir.filePath(name));
        m_folder = QFileInfo(m_dir.filePath(name)).canonicalFilePath();
        for (const char* folder : {"receber/pedido", "receber/tudo"})
            QDir().mkpath(file(QLatin1String(folder)));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSORA_PROGRAM), file(QStringLiteral("tessora"))));
        ASSERT_TRUE(QFile::copy(QStringLiteral(SORVANEL_PROGRAM), file(QStringLiteral("sorvanel"))));
        for (const char* shipped : {"db.XML", "settings.conf"})
            testing_support::shipDeployFile(m_folder, QLatin1String(shipped));
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("TESSORA_PAUSE_SCALE"), QStringLiteral("0"));
        return env;
    }

    // Runs Sorvanel as Tessora hands over to it, held at the step `step` of its update, and kills
    // it there. False when it never got there.
    bool killSorvanelAt(const QString& step)
    {
        QProcess sorvanel;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("TESSORA_HOLD_AT_STEP"), step);
        sorvanel.setProcessEnvironment(env);
        sorvanel.setProcessChannelMode(QProcess::MergedChannels);
        sorvanel.setWorkingDirectory(m_dir.path());
        sorvanel.start(file(QStringLiteral("sorvanel")), {file(QStringLiteral("tessora"))});
        QByteArray said;
        QDeadlineTimer deadline(60000);
        while (!said.contains("held at " + step.toUtf8()) && sorvanel.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            sorvanel.waitForReadyRead(100);
            said += sorvanel.readAll();
        }
        const bool held = said.contains("held at " + step.toUtf8());
        sorvanel.kill();
        sorvanel.waitForFinished();
        return held;
    }

    void TearDown() override
    {
        setImmutable(file(QStringLiteral("tessora")), false);
        for (const char* program : {"tessora", "sorvanel"}) {
            for (const qint64 pid : shared::ProcessesByPath(file(QLatin1String(program))))
                ::kill(pid_t(pid), SIGKILL);
        }
    }

    QString file(const QString& relative) const { return m_folder + QLatin1Char('/') + relative; }

    // Starts Tessora as the user does and waits for its hand-over: it halts at once.
    void startTessoraAndHandOver()
    {
        QProcess tessora;
        tessora.setProcessEnvironment(environment());
        tessora.setProcessChannelMode(QProcess::ForwardedChannels);
        tessora.setWorkingDirectory(m_dir.path());
        tessora.start(file(QStringLiteral("tessora")), {});
        ASSERT_TRUE(tessora.waitForFinished(30000));
        EXPECT_EQ(tessora.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tessora.exitCode(), 0);
        // Nothing of Tessora's normal start ran: it handed over.
        EXPECT_FALSE(QFile::exists(file(QStringLiteral("APPLICATION.LOC"))));
        ASSERT_TRUE(pollFor([this] {
            return QFile::exists(file(QStringLiteral("log_Sorvanel.log")))
                   && shared::ProcessesByPath(file(QStringLiteral("sorvanel"))).empty();
        })) << "Sorvanel did not end";
    }

    // The version of the Tessora that Sorvanel started; then it is ended: killed, or with `untilUp`
    // by the session's end once its main window's creation ran to the end (which takes seconds:
    // the database is created), or with `inOrder` by the session's end at once.
    QString versionOfRestartedTessora(bool untilUp = false, bool inOrder = false)
    {
        std::vector<qint64> running;
        if (!pollFor([&] { return !(running = shared::ProcessesByPath(file(QStringLiteral("tessora")))).empty(); }, 30000))
            return QStringLiteral("not started");
        EXPECT_EQ(running.size(), 1u);
        const QString version = platform::os::ProgramVersion::ofFile(QStringLiteral("/proc/%1/exe").arg(running.front()))
                                    .value_or(QStringLiteral("unreadable"));
        if (untilUp) {
            EXPECT_TRUE(pollFor([this] { return QFile::exists(file(QStringLiteral("TEMPLATES/indice_empty.htm"))); }));
        }
        ::kill(pid_t(running.front()), untilUp || inOrder ? SIGTERM : SIGKILL);
        EXPECT_TRUE(pollFor([this] { return shared::ProcessesByPath(file(QStringLiteral("tessora"))).empty(); }));
        return version;
    }

    QString log() const { return QString::fromLatin1(readFile(file(QStringLiteral("log_Sorvanel.log")))); }

    QTemporaryDir m_dir;
    QTemporaryDir m_runtime;
    QString m_folder;
};

TEST_F(SorvanelProgramTest, AVersionPackageIsInstalledAndTheNewTessoraStarts)
{
    writeFile(file(QStringLiteral("receber/pedido/versaoatu._zip")), versionPackage());
    startTessoraAndHandOver();

    EXPECT_EQ(versionOfRestartedTessora(true), programs().newVersion);
    EXPECT_EQ(platform::os::ProgramVersion::ofFile(file(QStringLiteral("tessora"))), programs().newVersion);
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("tessora"))).isExecutable());
    for (const char* gone : {"_tessora", "receber/pedido/versaoatu._zip", "receber/pedido/versaoatu1._zip"})
        EXPECT_FALSE(QFile::exists(file(QLatin1String(gone)))) << gone;
    EXPECT_EQ(readFile(file(QStringLiteral("log_Sorvanel.log"))),
              versionFromPedidoLog(m_folder, file(QStringLiteral("sorvanel")), file(QStringLiteral("tessora"))));
}

// The ways an update can fail, each ending with Tessora running on the old version and the
// package put aside, so that the next start does not hand it over again.
TEST_F(SorvanelProgramTest, ADamagedPackageLeavesTheOldTessoraRunning)
{
    // Damaged after the program file's entry was read whole: nothing of the package goes in.
    QByteArray bytes = versionPackage({entry("LEIAME.txt", "notes")});
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x55);
    writeFile(file(QStringLiteral("receber/pedido/versaoatu._zip")), bytes);
    startTessoraAndHandOver();

    EXPECT_EQ(versionOfRestartedTessora(), programs().oldVersion);
    EXPECT_EQ(platform::os::ProgramVersion::ofFile(file(QStringLiteral("tessora"))), programs().oldVersion);
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("receber/pedido/versaoatu._zip.bad"))));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("receber/pedido/versaoatu._zip"))));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("_tessora"))));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("LEIAME.txt"))));
    EXPECT_TRUE(log().contains(QStringLiteral("Ocorreu o seguinte erro: \"Erro lendo o pacote")));
    EXPECT_FALSE(log().contains(QStringLiteral("Arquivo \"_tessora\" restaurado como \"tessora\".")));
}

TEST_F(SorvanelProgramTest, AProgramFileThatCannotBeReplacedLeavesTheOldTessoraRunning)
{
    writeFile(file(QStringLiteral("receber/pedido/versaoatu._zip")), versionPackage());
    if (!setImmutable(file(QStringLiteral("tessora")), true))
        GTEST_SKIP() << "this file system or user cannot make a file immutable";
    startTessoraAndHandOver();

    EXPECT_EQ(versionOfRestartedTessora(), programs().oldVersion);
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("receber/pedido/versaoatu._zip.bad"))));
    EXPECT_TRUE(log().contains(QStringLiteral("Ocorreu o seguinte erro: \"Erro instalando o pacote")));
}

TEST_F(SorvanelProgramTest, WithoutABackupNothingIsInstalled)
{
    QDir().mkpath(file(QStringLiteral("_tessora")));
    writeFile(file(QStringLiteral("_tessora/occupied")), "a folder took the backup's name");
    writeFile(file(QStringLiteral("receber/pedido/versaoatu._zip")), versionPackage());
    startTessoraAndHandOver();

    EXPECT_EQ(versionOfRestartedTessora(), programs().oldVersion);
    EXPECT_EQ(platform::os::ProgramVersion::ofFile(file(QStringLiteral("tessora"))), programs().oldVersion);
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("receber/pedido/versaoatu._zip.bad"))));
}

TEST_F(SorvanelProgramTest, ALoadPackageOnlyIsUnpackedAndTheSameTessoraStartsAgain)
{
    writeFile(file(QStringLiteral("receber/pedido/cargaJSON._zip")), package({entry("PRODUTO.json", "[]")}));
    startTessoraAndHandOver();

    EXPECT_EQ(versionOfRestartedTessora(), programs().oldVersion);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("receber/pedido/cargaJSON._zip"))));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("_tessora"))));
    EXPECT_TRUE(log().contains(QStringLiteral("Arquivo \"cargaJSON._zip\" descompactado com sucesso;")));
    EXPECT_TRUE(log().endsWith(QStringLiteral("Tessora inicializado.\r\n")));
}

// Sorvanel killed at each step of a version update (the files going in one by one, the version
// marked whole, the working copy and the package deleted, Tessora restarted, the log written, the
// backup settled), and a load package arriving after it: whatever the step, the new version ends
// up whole and nothing of the update is left over. Once the new Tessora runs, what was kept of the
// old version is gone at once, also when the updater did not live to remove it.
TEST_F(SorvanelProgramTest, AKillAtAnyStepOfAVersionUpdateLeavesTheNewVersionWholeAndNothingOver)
{
    const char* steps[] = {"working copy made", "program file kept", "placing tessora", "placing NOVO.txt",
                           "version in place", "version whole", "working copy deleted", "package deleted",
                           "tessora restarted", "log saved", "backup settled"};
    const QStringList leftovers{QStringLiteral("_tessora"), QStringLiteral("_versao_anterior"),
                                QStringLiteral("receber/pedido/versaoatu._zip"), QStringLiteral("receber/pedido/versaoatu1._zip"),
                                QStringLiteral("receber/pedido/versaoatu._zip.bad"), QStringLiteral("receber/pedido/cargaJSON._zip")};
    int run = 0;
    bool restarted = false;
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        // From this step on Sorvanel has started the new Tessora before it was killed; on a busy
        // machine that process may not be seen at once, so it is waited for, never looked up once.
        restarted = restarted || std::string_view(step) == "tessora restarted";
        makeProgramFolder(QStringLiteral("pasta %1").arg(++run));
        writeFile(file(QStringLiteral("LEIAME.txt")), "old notes");
        writeFile(file(QStringLiteral("receber/pedido/versaoatu._zip")),
                  versionPackage({entry("LEIAME.txt", "new notes"), entry("NOVO.txt", "added")}));
        ASSERT_TRUE(killSorvanelAt(QStringLiteral("update: ") + QLatin1String(step)));

        // From the restart on, the new Tessora runs: it clears what was kept as it starts.
        if (restarted) {
            EXPECT_TRUE(pollFor([this] {
                return !QFile::exists(file(QStringLiteral("_tessora"))) && !QFile::exists(file(QStringLiteral("_versao_anterior")));
            })) << "the old version's files stay beside the running new one";
            EXPECT_EQ(versionOfRestartedTessora(false, true), programs().newVersion);
        }

        writeFile(file(QStringLiteral("receber/pedido/cargaJSON._zip")), package({entry("PRODUTO.json", "[]")}));
        startTessoraAndHandOver();
        EXPECT_EQ(versionOfRestartedTessora(), programs().newVersion);
        EXPECT_EQ(platform::os::ProgramVersion::ofFile(file(QStringLiteral("tessora"))), programs().newVersion);
        EXPECT_EQ(readFile(file(QStringLiteral("LEIAME.txt"))), "new notes");
        EXPECT_EQ(readFile(file(QStringLiteral("NOVO.txt"))), "added");
        EXPECT_TRUE(QFile::exists(file(QStringLiteral("receber/tudo/PRODUTO.json"))));
        for (const QString& gone : leftovers)
            EXPECT_FALSE(QFile::exists(file(gone))) << gone.toStdString();
    }
}

// The real hand-over with a load package cut short: its complete first entry is not placed
// either, the package is set aside and the same Tessora starts again.
TEST_F(SorvanelProgramTest, ALoadPackageCutShortPlacesNothing)
{
    QDir().mkpath(file(QStringLiteral("receber/tudo")));
    writeFile(file(QStringLiteral("receber/pedido/cargaJSON._zip")),
              package({entry("CLIENTE.json", "[1]"), entry("PRODUTO.json", QByteArray(5000, 'p'))}).chopped(8));
    startTessoraAndHandOver();

    EXPECT_EQ(versionOfRestartedTessora(), programs().oldVersion);
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("receber/pedido/cargaJSON._zip.bad"))));
    EXPECT_EQ(QDir(file(QStringLiteral("receber/tudo"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    EXPECT_TRUE(log().contains(QStringLiteral("Ocorreu o seguinte erro: \"Erro lendo o pacote")));
}

} // namespace
