// The tessora program's start on database files as failing disks, interrupted copies and full
// disks leave them: the engine judges the file (a copy of it) before the start writes anything;
// a damaged file is told and left byte for byte as it was, a file the engine reads whole is used
// whatever its size, and a full disk is told in Portuguese with what to free, never a crash.

#include "support/TempProgramFolder.h"
#include "support/Waiting.h"
#include "../../orders/DemoOrderFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

namespace {

using testing_support::readFile;
using testing_support::writeFile;

constexpr qsizetype Page = 16384;
const QByteArray Damaged = "está danificado e não pode ser usado";
const QByteArray DiskFull = "Não há espaço livre suficiente no disco da pasta";
const QByteArray Up = "main window";

// Pages of random bytes, as a failing disk leaves them.
void scramble(QByteArray& bytes, qsizetype first, int count, quint32 seed)
{
    QRandomGenerator random(seed);
    for (qsizetype i = first * Page; i < (first + count) * Page && i < bytes.size(); ++i)
        bytes[i] = char(random.generate() & 0xFF);
}

// A memory file system of a given size, mounted over a folder for one test (root only).
class SmallDisk
{
public:
    bool mount(const QString& folder, qint64 bytes)
    {
        QDir().mkpath(folder);
        QProcess mount;
        mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=%1").arg(bytes), QStringLiteral("tmpfs"), folder});
        if (!mount.waitForFinished() || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            return false;
        m_folder = folder;
        return true;
    }
    ~SmallDisk()
    {
        if (!m_folder.isEmpty())
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder});
    }

    qint64 available() const
    {
        QStorageInfo disk(m_folder);
        disk.refresh();
        return disk.bytesAvailable();
    }

    // A file that takes the room until `leaving` bytes are left (0: until the disk is full).
    void fill(qint64 leaving)
    {
        QFile filler(QDir(m_folder).filePath(QStringLiteral("ocupado.bin")));
        ASSERT_TRUE(filler.open(QIODevice::Append));
        const QByteArray block(64 * 1024, 'x');
        for (qint64 room = available() - leaving; room > 0; room -= block.size()) {
            const QByteArray part = block.left(qsizetype(std::min<qint64>(room, block.size())));
            if (filler.write(part) != part.size() || !filler.flush())
                break;
        }
    }
    void empty() { QFile::remove(QDir(m_folder).filePath(QStringLiteral("ocupado.bin"))); }

private:
    QString m_folder;
};

class DatabaseFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid() && m_runtime.isValid());
        m_folder = m_dir.filePath(QStringLiteral("pasta do programa"));
        QDir().mkpath(m_folder);
    }

    void TearDown() override
    {
        if (m_tessora && m_tessora->state() != QProcess::NotRunning) {
            m_tessora->kill();
            m_tessora->waitForFinished();
        }
        m_tessora.reset();
    }

    // The program, the shipped files and the demo database in the program folder.
    void fillFolder()
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSORA_PROGRAM), file(QStringLiteral("tessora"))));
        for (const char* shipped : {"db.XML", "CONF.json", "settings.conf"})
            testing_support::shipDeployFile(m_folder, QLatin1String(shipped));
        QDir().mkpath(file(QStringLiteral("DB")));
        ASSERT_TRUE(QFile::copy(demoOrderDatabase(), database()));
        QFile::setPermissions(database(), QFile::ReadOwner | QFile::WriteOwner);
    }

    QString file(const QString& relative) const { return QDir(m_folder).filePath(relative); }
    QString database() const { return file(QStringLiteral("DB/SB1.gdb")); }

    // Started with its steps and its messages on its output; held at `step` when one is named.
    void start(const QString& step = {})
    {
        m_tessora = std::make_unique<QProcess>();
        m_said.clear();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("TESSORA_PAUSE_SCALE"), QStringLiteral("0"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tessora.start.info=true;tessora.dialogs.shown.info=true"));
        if (!step.isEmpty())
            env.insert(QStringLiteral("TESSORA_HOLD_AT_STEP"), step);
        m_tessora->setProcessEnvironment(env);
        m_tessora->setProcessChannelMode(QProcess::MergedChannels);
        m_tessora->setWorkingDirectory(m_dir.path());
        m_tessora->start(file(QStringLiteral("tessora")), {});
        ASSERT_TRUE(m_tessora->waitForStarted());
    }

    // Until the program has written `text` (false when it ended or took too long).
    bool waitFor(const QByteArray& text)
    {
        QDeadlineTimer deadline(120000);
        while (!m_said.contains(text)) {
            if (deadline.hasExpired() || m_tessora->state() == QProcess::NotRunning) {
                m_said += m_tessora->readAll();
                return m_said.contains(text);
            }
            m_tessora->waitForReadyRead(100);
            m_said += m_tessora->readAll();
        }
        return true;
    }

    // The session's end closes it in order, also while a message is shown.
    void endInOrder()
    {
        if (m_tessora->state() != QProcess::NotRunning) {
            ::kill(pid_t(m_tessora->processId()), SIGTERM);
            ASSERT_TRUE(m_tessora->waitForFinished(60000)) << "the program did not end";
        }
        m_said += m_tessora->readAll();
        EXPECT_EQ(m_tessora->exitStatus(), QProcess::NormalExit) << m_said.right(3000).toStdString();
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_runtime;
    QString m_folder;
    std::unique_ptr<QProcess> m_tessora;
    QByteArray m_said;
};

} // namespace

TEST_F(DatabaseFileTest, TheEngineJudgesTheFileBeforeTheStartWritesAndADamagedOneStaysAsItWas)
{
    fillFolder();
    const QByteArray whole = readFile(database());
    const qsizetype pages = whole.size() / Page;
    ASSERT_GT(pages, 200);
    const struct { const char* name; std::function<void(QByteArray&)> damage; bool damaged; } cases[] = {
        {"cut at a page, half-way", [&](QByteArray& b) { b.truncate(pages / 2 * Page); }, true},
        {"cut within a page", [&](QByteArray& b) { b.truncate(pages / 2 * Page + 3000); }, true},
        {"header zeroed", [](QByteArray& b) { b.replace(0, Page, QByteArray(Page, '\0')); }, true},
        {"early pages damaged", [](QByteArray& b) { scramble(b, 2, 3, 11); }, true},
        {"pages in the middle damaged", [&](QByteArray& b) { scramble(b, pages / 2, 3, 12); }, true},
        {"pages in the middle zeroed", [&](QByteArray& b) { b.replace(pages / 2 * Page, 3 * Page, QByteArray(3 * Page, '\0')); }, true},
        {"pages near the end damaged", [&](QByteArray& b) { scramble(b, pages * 9 / 10, 3, 13); }, true},
        {"40 pages at random", [&](QByteArray& b) {
             QRandomGenerator random(40);
             for (int i = 0; i < 40; ++i)
                 scramble(b, 1 + random.bounded(pages - 1), 1, 100 + i);
         }, true},
        {"half a page more, as a disk that filled up during an import leaves it",
         [](QByteArray& b) { b.append(QByteArray(Page / 2, '\0')); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = whole;
        c.damage(bytes);
        writeFile(database(), bytes);
        QFile::remove(database() + QStringLiteral(".closed"));
        start();
        ASSERT_TRUE(waitFor(c.damaged ? Damaged : Up)) << m_said.right(3000).toStdString();
        endInOrder();
        EXPECT_EQ(m_said.contains(Damaged), c.damaged) << m_said.right(3000).toStdString();
        if (c.damaged) {
            EXPECT_FALSE(m_said.contains("schema upgrade")) << m_said.right(3000).toStdString();
            EXPECT_TRUE(readFile(database()) == bytes);
        }
    }
}

TEST_F(DatabaseFileTest, AFullDiskIsToldWithWhatToFreeAndNeverEndsTheProgram)
{
    SmallDisk disk;
    if (!disk.mount(m_folder, 160 * 1024 * 1024))
        GTEST_SKIP() << "a small disk of the test's own needs mount (root)";
    fillFolder();

    // Less than 1 MB left before the start: nothing of the engine runs.
    {
        SCOPED_TRACE("less than 1 MB free at the start");
        const QByteArray before = readFile(database());
        disk.fill(512 * 1024);
        start();
        ASSERT_TRUE(waitFor(DiskFull)) << m_said.right(3000).toStdString();
        endInOrder();
        EXPECT_TRUE(m_said.contains("restam menos de 1 MB")) << m_said.right(3000).toStdString();
        EXPECT_TRUE(m_said.contains("Libere pelo menos")) << m_said.right(3000).toStdString();
        EXPECT_TRUE(readFile(database()) == before);
        disk.empty();
    }

    // The disk fills up while a version's schema is applied: told, and the next start, with room
    // again, applies it.
    {
        SCOPED_TRACE("the disk fills up during the start");
        QByteArray schema = readFile(file(QStringLiteral("db.XML")));
        QByteArray tables;
        for (int i = 0; i < 40; ++i)
            tables += QStringLiteral("<NOVA%1 name=\"NOVA%1\"><sql>CREATE TABLE NOVA%1 (ID INTEGER NOT NULL PRIMARY KEY, "
                                     "S VARCHAR(100))</sql></NOVA%1>").arg(i).toUtf8();
        ASSERT_TRUE(schema.contains("</tabelas>"));
        schema.replace("</tabelas>", tables + "</tabelas>");
        writeFile(file(QStringLiteral("db.XML")), schema);
        start(QStringLiteral("schema upgrade"));
        ASSERT_TRUE(waitFor("held at schema upgrade")) << m_said.right(3000).toStdString();
        disk.fill(0);
        m_tessora->write("\n");
        ASSERT_TRUE(waitFor(DiskFull)) << m_said.right(3000).toStdString();
        endInOrder();
        disk.empty();
        start();
        ASSERT_TRUE(waitFor(Up)) << m_said.right(3000).toStdString();
        endInOrder();
        EXPECT_FALSE(m_said.contains(Damaged)) << m_said.right(3000).toStdString();
        EXPECT_FALSE(m_said.contains(DiskFull)) << m_said.right(3000).toStdString();
    }

    // The disk fills up while a load is imported: whatever length the file is left with, the
    // engine reads it whole, and the next start with room again uses it.
    {
        SCOPED_TRACE("the disk fills up during an import");
        QProcess load;
        load.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        load.start(QStringLiteral(TESSORA_DEMOLOAD), {QStringLiteral("--scale"), QStringLiteral("0.05"), QStringLiteral("--settings"),
                                                      file(QStringLiteral("settings.conf")), file(QStringLiteral("receber/tudo"))});
        ASSERT_TRUE(load.waitForFinished(300000) && load.exitStatus() == QProcess::NormalExit && load.exitCode() == 0);
        start(QStringLiteral("load routine"));
        ASSERT_TRUE(waitFor("held at load routine")) << m_said.right(3000).toStdString();
        disk.fill(256 * 1024);
        m_tessora->write("\n");
        // The import's own message on its failure, about the disk.
        ASSERT_TRUE(waitFor("tessora.dialogs.shown")) << m_said.right(3000).toStdString();
        endInOrder();
        EXPECT_TRUE(m_said.contains("Falha ao importar")) << m_said.right(3000).toStdString();
        EXPECT_TRUE(m_said.contains("Não há mais espaço no disco")) << m_said.right(3000).toStdString();
        disk.empty();
        start();
        ASSERT_TRUE(waitFor(Up)) << m_said.right(3000).toStdString();
        endInOrder();
        EXPECT_FALSE(m_said.contains(Damaged)) << m_said.right(3000).toStdString();
        EXPECT_FALSE(m_said.contains(DiskFull)) << m_said.right(3000).toStdString();
    }
}
