// The updater's run in a program folder of the test's own, with the start of Tessora recorded.

#include "ExpectedLog.h"
#include "ImmutableFile.h"
#include "shared/PackageBytes.h"
#include "support/TempProgramFolder.h"
#include "updater/LoadFileCleanup.h"
#include "updater/UpdateLog.h"
#include "updater/Updater.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QFile>
#include <QFileInfo>
#include "support/LoadMarkState.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>


namespace {

using package_bytes::entry;
using package_bytes::package;
using testing_support::TempProgramFolder;

const QByteArray oldProgram = "old tessora program";
const QByteArray newProgram = "new tessora program";

QByteArray versionPackage(const QByteArray& program)
{
    return package({entry("tessora", program), entry("LEIAME.txt", "notes")});
}

// A package whose first entry is complete and whose second one is damaged (its check sum).
QByteArray damaged(QByteArray bytes)
{
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x55);
    return bytes;
}

struct Start
{
    QString program;
    QStringList arguments;
    QString folder;
    QByteArray programBytes; // Tessora's program file as it was at the start
    bool backupPresent = false;
    QByteArray backupBytes;
};

class UpdaterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* folder : {"receber/pedido", "receber/tudo", "TEMPLATES"})
            QDir().mkpath(m_folder.file(QLatin1String(folder)));
        m_folder.write(QStringLiteral("tessora"), oldProgram);
        QFile::setPermissions(m_folder.file(QStringLiteral("tessora")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                  | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    }

    // Runs the updater as Tessora hands over to it; `failingStarts` starts fail before one works,
    // and `atStart` runs as each start is tried.
    void runUpdater(int failingStarts = 0, const std::function<void()>& atStart = {},
                    const std::function<void(const QString&)>& atStatus = {})
    {
        updater::UpdateLog log;
        log.setStatusListener([this, atStatus](const QString& text) {
            m_statuses << text;
            if (atStatus)
                atStatus(text);
        });
        updater::Updater update(m_folder.file(QStringLiteral("sorvanel")), tessora(), log,
                                [this, failingStarts, atStart](const QString& program, const QStringList& arguments,
                                                               const QString& folder) -> platform::os::Result<qint64> {
                                    if (atStart)
                                        atStart();
                                    m_starts.push_back({program, arguments, folder, m_folder.read(QStringLiteral("tessora")),
                                                        m_folder.exists(QStringLiteral("_tessora")),
                                                        m_folder.read(QStringLiteral("_tessora"))});
                                    if (int(m_starts.size()) <= failingStarts)
                                        return platform::os::Result<qint64>::failure(QStringLiteral("Exec format error"));
                                    return qint64(4242);
                                });
        update.run();
        m_log = log.lines();
    }

    QString tessora() const { return m_folder.file(QStringLiteral("tessora")); }
    bool logHas(const QString& line) const { return m_log.contains(line); }
    bool logHasStart(const QString& start) const
    {
        return std::any_of(m_log.begin(), m_log.end(), [&](const QString& l) { return l.startsWith(start); });
    }

    TempProgramFolder m_folder;
    std::vector<Start> m_starts;
    QStringList m_statuses;
    QStringList m_log;
};

TEST_F(UpdaterTest, AVersionPackageReplacesTheProgramFileUnderItsModeAndStartsTessoraAgain)
{
    m_folder.write(QStringLiteral("receber/pedido/versaoatu._zip"), package({entry("tessora", newProgram)}));
    runUpdater();

    ASSERT_EQ(m_starts.size(), 1u);
    EXPECT_EQ(m_starts[0].program, tessora());
    EXPECT_TRUE(m_starts[0].arguments.isEmpty());
    EXPECT_EQ(m_starts[0].folder, m_folder.path());
    EXPECT_EQ(m_starts[0].programBytes, newProgram);
    // The old program file is kept until the new one was started.
    EXPECT_EQ(m_starts[0].backupBytes, oldProgram);

    EXPECT_EQ(m_folder.read(QStringLiteral("tessora")), newProgram);
    EXPECT_EQ(QFile::permissions(tessora()), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                 | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                 | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    for (const char* gone : {"_tessora", "receber/pedido/versaoatu._zip", "receber/pedido/versaoatu1._zip"})
        EXPECT_FALSE(m_folder.exists(QLatin1String(gone))) << gone;
    EXPECT_EQ(m_statuses, (QStringList{"Verificando versão...", "Atualização concluída...", "Finalizando..."}));
    EXPECT_EQ(m_folder.read(QStringLiteral("log_Sorvanel.log")), versionFromPedidoLog(m_folder.path(), m_folder.file(QStringLiteral("sorvanel")), tessora()));
}

// Code, the schema and the mapping arrive with a version; the installation's settings, database,
// locks and the updater's own copy of the program file stay whatever the package holds.
TEST_F(UpdaterTest, AVersionPackageBringsCodeSchemaAndMappingButNeverSettingsDatabaseOrLocks)
{
    for (const char* name : {"settings.conf", "tessora.ini", "DB/SB1.gdb", "APPLICATION.LOC", "Convert.so", "CONF.json", "db.XML"})
        m_folder.write(QLatin1String(name), QByteArray("old ") + name);
    m_folder.write(QStringLiteral("receber/pedido/versaoatu._zip"),
                   package({entry("tessora", newProgram), entry("Convert.so", "new library"), entry("CONF.json", "new mapping"),
                            entry("db.XML", "new schema"), entry("settings.conf", "password=x"), entry("tessora.ini", "1\r\nelsewhere\r\n"),
                            entry("DB\\SB1.gdb", "no database"), entry("APPLICATION.LOC", "lock"), entry("_tessora", "no backup")}));
    runUpdater();

    ASSERT_EQ(m_starts.size(), 1u);
    EXPECT_EQ(m_folder.read(QStringLiteral("tessora")), newProgram);
    EXPECT_EQ(m_starts[0].backupBytes, oldProgram);
    EXPECT_EQ(m_folder.read(QStringLiteral("Convert.so")), "new library");
    EXPECT_EQ(m_folder.read(QStringLiteral("CONF.json")), "new mapping");
    EXPECT_EQ(m_folder.read(QStringLiteral("db.XML")), "new schema");
    for (const char* name : {"settings.conf", "tessora.ini", "DB/SB1.gdb", "APPLICATION.LOC"})
        EXPECT_EQ(m_folder.read(QLatin1String(name)), QByteArray("old ") + name) << name;
    EXPECT_FALSE(m_folder.exists(QStringLiteral("_tessora")));
    EXPECT_TRUE(logHas(QStringLiteral("Arquivo \"settings.conf\" ignorado: uma atualização não o substitui.")));
    EXPECT_TRUE(logHas(QStringLiteral("Arquivo \"DB\\SB1.gdb\" ignorado: uma atualização não o substitui.")));
}

TEST_F(UpdaterTest, OnlyALoadPackageIsUnpackedIntoTheReceivedFilesAndTessoraStartsUnchanged)
{
    m_folder.write(QStringLiteral("receber/pedido/cargaJSON._zip"),
                   package({entry("PRODUTO.json", "[1]"), entry("B._json", "[2]"), entry("old.XMOLD", "<x/>")}));
    m_folder.write(QStringLiteral("receber/pedido/cliente.json"), "[3]");
    m_folder.write(QStringLiteral("receber/tudo/CLIENTE.json"), "[old]");
    m_folder.write(QStringLiteral("receber/pedido/velho.xml"), "<x/>");
    runUpdater();

    ASSERT_EQ(m_starts.size(), 1u);
    EXPECT_EQ(m_starts[0].programBytes, oldProgram);
    EXPECT_FALSE(m_starts[0].backupPresent);
    EXPECT_EQ(m_folder.read(QStringLiteral("receber/tudo/PRODUTO.json")), "[1]");
    EXPECT_EQ(m_folder.read(QStringLiteral("receber/tudo/b.json")), "[2]");
    // The data file of the same name, whatever its case, is replaced, not doubled.
    EXPECT_EQ(m_folder.read(QStringLiteral("receber/tudo/CLIENTE.json")), "[3]");
    EXPECT_FALSE(m_folder.exists(QStringLiteral("receber/tudo/cliente.json")));
    // Removed as old data formats once the load is unpacked.
    for (const char* gone : {"receber/pedido/cargaJSON._zip", "receber/pedido/cliente.json", "receber/pedido/velho.xml",
                             "receber/tudo/old.XMOLD", "receber/tudo/old.xml", "receber/tudo/B._json"})
        EXPECT_FALSE(m_folder.exists(QLatin1String(gone))) << gone;
    EXPECT_EQ(m_log.mid(0, 3), (QStringList{
                                   "Verificando se existe o arquivo \"cargaJSON._zip\" no diretório: \"\\receber\\pedido\";",
                                   "Encontrou o arquivo \"cargaJSON._zip\" no diretório: \"\\receber\\pedido\";",
                                   "Descompactando o arquivo \"cargaJSON._zip\";"}));
    EXPECT_TRUE(logHas("Arquivo \"cargaJSON._zip\" descompactado com sucesso;"));
    EXPECT_EQ(m_log.mid(m_log.size() - 4), (QStringList{"Verificando se houve atualização...", "Houve atualização.",
                                                        "Preparando pra inicilaizar o \"Tessora\" passando o ParamStr(1)...",
                                                        "Tessora inicializado."}));
}

// What can go wrong with a version package, each time with a working Tessora on the old version
// at the end: the old program file back in place before Tessora is started, the package put
// aside so that Tessora does not hand it over again, only this run's working copy removed.
struct FailureRow
{
    const char* name;
    std::function<void(const TempProgramFolder&)> arrange;
    const char* packageAside;       // the package renamed with ".bad"
    const char* errorStart;         // the start of the error's log line
    const char* keptFile = nullptr; // a file of another run that stays
};

void PrintTo(const FailureRow& row, std::ostream* out)
{
    *out << row.name;
}

class UpdaterFailureTest : public UpdaterTest, public ::testing::WithParamInterface<FailureRow>
{
};

TEST_P(UpdaterFailureTest, LeavesTessoraOnTheOldVersion)
{
    GetParam().arrange(m_folder);
    runUpdater();

    ASSERT_EQ(m_starts.size(), 1u) << m_log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m_starts[0].program, tessora());
    EXPECT_EQ(m_starts[0].programBytes, oldProgram);
    EXPECT_EQ(m_folder.read(QStringLiteral("tessora")), oldProgram);
    EXPECT_TRUE(QFileInfo(tessora()).isExecutable());
    EXPECT_FALSE(QFileInfo(m_folder.file(QStringLiteral("_tessora"))).isFile());
    const QString aside = QLatin1String(GetParam().packageAside);
    EXPECT_TRUE(m_folder.exists(aside + QStringLiteral(".bad")));
    EXPECT_FALSE(m_folder.exists(aside));
    EXPECT_FALSE(m_folder.exists(QStringLiteral("receber/tudo/versaoatu1._zip")));
    EXPECT_TRUE(logHasStart(QStringLiteral("Ocorreu o seguinte erro: \"") + QString::fromUtf8(GetParam().errorStart)))
        << m_log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(logHas(QStringLiteral("Reinicializando o \"Tessora\" na versão anterior...")));
    EXPECT_EQ(m_log.last(), QStringLiteral("Tessora inicializado."));
    EXPECT_FALSE(logHas(QStringLiteral("Houve atualização.")));
    EXPECT_EQ(m_folder.read(QStringLiteral("log_Sorvanel.log")).count("\r\n"), m_log.size());
    if (GetParam().keptFile) {
        EXPECT_TRUE(m_folder.exists(QLatin1String(GetParam().keptFile)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UpdaterFailureTest,
    ::testing::Values(
        // The program file was already replaced when a later entry turned out damaged.
        FailureRow{"DamagedAfterTheProgramFile",
                   [](const TempProgramFolder& f) {
                       f.write(QStringLiteral("receber/tudo/versaoatu._zip"), damaged(versionPackage(newProgram)));
                       // Another run's working copy in the other folder is not this run's to remove.
                       f.write(QStringLiteral("receber/pedido/versaoatu1._zip"), "someone else's");
                   },
                   "receber/tudo/versaoatu._zip", "Erro lendo o pacote", "receber/pedido/versaoatu1._zip"},
        FailureRow{"TruncatedInPedido",
                   [](const TempProgramFolder& f) {
                       f.write(QStringLiteral("receber/pedido/versaoatu._zip"), versionPackage(newProgram).left(30));
                   },
                   "receber/pedido/versaoatu._zip", "Erro lendo o pacote"},
        // A load inside the version package that is damaged fails the whole version.
        FailureRow{"DamagedLoadInsideTheVersion",
                   [](const TempProgramFolder& f) {
                       f.write(QStringLiteral("receber/pedido/versaoatu._zip"),
                               package({entry("tessora", newProgram),
                                        entry("receber\\pedido\\cargaJSON._zip", damaged(package({entry("a.json", "[1]")})))}));
                   },
                   "receber/pedido/versaoatu._zip", "Erro lendo o pacote"},
        // No backup can be made: nothing is installed.
        FailureRow{"BackupCannotBeMade",
                   [](const TempProgramFolder& f) {
                       f.write(QStringLiteral("_tessora/occupied"), "a folder took the backup's name");
                       f.write(QStringLiteral("receber/pedido/versaoatu._zip"), versionPackage(newProgram));
                   },
                   "receber/pedido/versaoatu._zip", "Não foi possível criar a cópia de segurança"},
        FailureRow{"DamagedLoadPackageOnly",
                   [](const TempProgramFolder& f) {
                       f.write(QStringLiteral("receber/pedido/cargaJSON._zip"), damaged(package({entry("a.json", "[1]")})));
                   },
                   "receber/pedido/cargaJSON._zip", "Erro lendo o pacote"}),
    [](const ::testing::TestParamInfo<FailureRow>& row) { return std::string(row.param.name); });

// A load package goes into the received files whole or not at all: one that does not read whole
// (cut short, a damaged stream, an entry whose size says less or more than its stream holds)
// leaves them as they were, even its complete first entry; the whole one then goes in.
TEST_F(UpdaterTest, ALoadPackageThatDoesNotReadWholePlacesNothing)
{
    const QByteArray first = package_bytes::noise(70000, 1);
    const QByteArray second = "{\"CAD\":[{\"CDPROD\":1}]}";
    const auto withSecondSize = [&](int off) {
        return package({entry("CLIENTE.json", first),
                        package_bytes::int32le(12) + "PRODUTO.json" + package_bytes::int32le(qint32(second.size() + off))
                            + package_bytes::zlibStream(second)});
    };
    const QByteArray whole = package({entry("CLIENTE.json", first), entry("PRODUTO.json", second)});
    const std::vector<std::pair<const char*, QByteArray>> faults = {
        {"cut short", whole.chopped(10)},
        {"damaged", damaged(whole)},
        {"size too small", withSecondSize(-1)},
        {"size too large", withSecondSize(1)},
    };
    m_folder.write(QStringLiteral("receber/tudo/PRODUTO._json"), "previous load");
    const auto received = [this] {
        return QDir(m_folder.file(QStringLiteral("receber/tudo"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    };
    for (const auto& [what, bytes] : faults) {
        SCOPED_TRACE(what);
        m_folder.write(QStringLiteral("receber/pedido/cargaJSON._zip"), bytes);
        runUpdater();
        EXPECT_EQ(received(), QStringList{"PRODUTO._json"});
        EXPECT_TRUE(m_folder.exists(QStringLiteral("receber/pedido/cargaJSON._zip.bad")));
        EXPECT_TRUE(logHasStart(QStringLiteral("Ocorreu o seguinte erro: \"Erro lendo o pacote"))) << m_log.join('\n').toStdString();
        QFile::remove(m_folder.file(QStringLiteral("receber/pedido/cargaJSON._zip.bad")));
    }
    m_folder.write(QStringLiteral("receber/pedido/cargaJSON._zip"), whole);
    runUpdater();
    EXPECT_EQ(received(), (QStringList{"CLIENTE.json", "PRODUTO._json", "PRODUTO.json", "carga.lst"}));
    EXPECT_EQ(testing_support::loadMarkState(m_folder.file(QStringLiteral("receber/tudo"))), QStringLiteral("CLIENTE.json PRODUTO.json"));
    EXPECT_EQ(m_folder.read(QStringLiteral("receber/tudo/CLIENTE.json")), first);
    EXPECT_EQ(m_folder.read(QStringLiteral("receber/tudo/PRODUTO.json")), second);
    EXPECT_TRUE(logHas(QStringLiteral("Houve atualização.")));
}

TEST_F(UpdaterTest, AProgramFileThatCannotBeReplacedLeavesTheOldOneRunning)
{
    m_folder.write(QStringLiteral("receber/pedido/versaoatu._zip"), versionPackage(newProgram));
    if (!setImmutable(tessora(), true))
        GTEST_SKIP() << "this file system or user cannot make a file immutable";
    runUpdater();
    setImmutable(tessora(), false);

    ASSERT_EQ(m_starts.size(), 1u);
    EXPECT_EQ(m_starts[0].programBytes, oldProgram);
    EXPECT_EQ(m_folder.read(QStringLiteral("tessora")), oldProgram);
    EXPECT_TRUE(m_folder.exists(QStringLiteral("receber/pedido/versaoatu._zip.bad")));
    EXPECT_FALSE(m_folder.exists(QStringLiteral("receber/pedido/versaoatu1._zip")));
    EXPECT_FALSE(m_folder.exists(QStringLiteral("_tessora")));
    // Nothing to put back: the program file was never replaced.
    EXPECT_FALSE(logHas(QStringLiteral("Arquivo \"_tessora\" restaurado como \"tessora\".")));
    EXPECT_TRUE(logHasStart(QStringLiteral("Ocorreu o seguinte erro: \"Erro instalando o pacote")));
    // Nor did the other file of the package come in.
    EXPECT_FALSE(m_folder.exists(QStringLiteral("LEIAME.txt")));
}

TEST_F(UpdaterTest, ANewProgramFileThatDoesNotStartGivesWayToTheOldOne)
{
    m_folder.write(QStringLiteral("receber/pedido/versaoatu._zip"), versionPackage(newProgram));
    runUpdater(1);

    ASSERT_EQ(m_starts.size(), 2u);
    EXPECT_EQ(m_starts[0].programBytes, newProgram);
    EXPECT_EQ(m_starts[1].programBytes, oldProgram);
    EXPECT_EQ(m_folder.read(QStringLiteral("tessora")), oldProgram);
    EXPECT_FALSE(m_folder.exists(QStringLiteral("_tessora")));
    // The other files of the version go back with it.
    EXPECT_FALSE(m_folder.exists(QStringLiteral("LEIAME.txt")));
    EXPECT_EQ(m_log.mid(m_log.size() - 6),
              (QStringList{"Preparando pra inicilaizar o \"Tessora\" passando o ParamStr(1)...",
                           "Não foi possível inicializar o \"Tessora\": \"Exec format error\".",
                           "Arquivos da versão anterior restaurados.",
                           "Arquivo \"_tessora\" restaurado como \"tessora\".",
                           "Reinicializando o \"Tessora\" na versão anterior...", "Tessora inicializado."}));
}

TEST_F(UpdaterTest, ABackupThatCannotBePutBackStaysForTheNextTry)
{
    m_folder.write(QStringLiteral("receber/pedido/versaoatu._zip"), versionPackage(newProgram));
    bool immutable = false;
    // The new program file neither starts nor lets the old one be renamed over it.
    runUpdater(1, [&] { immutable = immutable || setImmutable(tessora(), true); });
    setImmutable(tessora(), false);
    if (!immutable)
        GTEST_SKIP() << "this file system or user cannot make a file immutable";

    EXPECT_EQ(m_starts.size(), 1u);
    EXPECT_EQ(m_folder.read(QStringLiteral("tessora")), newProgram);
    EXPECT_EQ(m_folder.read(QStringLiteral("_tessora")), oldProgram);
    EXPECT_TRUE(logHasStart(QStringLiteral("Não foi possível restaurar")));
}

TEST_F(UpdaterTest, BackupAndProgramFileAtTheEnd)
{
    // A backup left by an earlier run is replaced by the program file that just ran.
    m_folder.write(QStringLiteral("_tessora"), "stale backup");
    m_folder.write(QStringLiteral("receber/tudo/versaoatu._zip"), package({entry("LEIAME.txt", "notes")}));
    m_folder.write(QStringLiteral("receber/pedido/versaoatu._zip"), versionPackage(newProgram));
    runUpdater(1);
    // Only the package of receber\tudo is installed in one run; it had no program file, so the
    // backup is not put back when the start fails.
    EXPECT_EQ(m_folder.read(QStringLiteral("LEIAME.txt")), "notes");
    EXPECT_TRUE(m_folder.exists(QStringLiteral("receber/pedido/versaoatu._zip")));
    EXPECT_FALSE(m_folder.exists(QStringLiteral("receber/tudo/versaoatu._zip")));
    ASSERT_EQ(m_starts.size(), 1u);
    EXPECT_EQ(m_starts[0].backupBytes, oldProgram);
    EXPECT_EQ(m_folder.read(QStringLiteral("tessora")), oldProgram);
    EXPECT_FALSE(m_folder.exists(QStringLiteral("_tessora")));
}

TEST_F(UpdaterTest, ABackupWithoutAProgramFileIsPutBackWhenThePackageBringsNone)
{
    QFile::rename(tessora(), m_folder.file(QStringLiteral("_tessora")));
    m_folder.write(QStringLiteral("receber/pedido/versaoatu._zip"), package({entry("LEIAME.txt", "notes")}));
    runUpdater();
    EXPECT_EQ(m_folder.read(QStringLiteral("tessora")), oldProgram);
    EXPECT_FALSE(m_folder.exists(QStringLiteral("_tessora")));
    EXPECT_EQ(m_starts.size(), 1u);
}

TEST_F(UpdaterTest, AReceivedConnectionFileDiscardsTheWaitingLoadWithoutARestart)
{
    m_folder.write(QStringLiteral("receber/pedido/paramconex.ini"), "new");
    m_folder.write(QStringLiteral("receber/tudo/paramconex.ini"), "old");
    m_folder.write(QStringLiteral("receber/pedido/cargaJSON._zip"), package({entry("a.json", "[1]")}));
    for (const char* data : {"receber/tudo/a.json", "receber/tudo/b._json", "receber/tudo/c.XML", "receber/tudo/d.xmold"})
        m_folder.write(QLatin1String(data), "data");
    m_folder.write(QStringLiteral("receber/tudo/paramusu.ini"), "kept");
    runUpdater();

    EXPECT_TRUE(m_starts.empty());
    EXPECT_EQ(m_folder.read(QStringLiteral("receber/tudo/paramconex.ini")), "new");
    EXPECT_EQ(QDir(m_folder.file(QStringLiteral("receber/tudo"))).entryList(QDir::Files),
              (QStringList{"paramconex.ini", "paramusu.ini"}));
    EXPECT_TRUE(QDir(m_folder.file(QStringLiteral("receber/pedido"))).entryList(QDir::Files).isEmpty());
}

TEST_F(UpdaterTest, TemplatesMoveOnlyAsAPairAndNeverOverOnesInPlace)
{
    m_folder.write(QStringLiteral("TITULOC.XHTML"), "new c");
    m_folder.write(QStringLiteral("TITULOM.XHTML"), "new m");
    m_folder.write(QStringLiteral("TEMPLATES/titulom.xhtml"), "old m");
    runUpdater();
    EXPECT_EQ(m_folder.read(QStringLiteral("TEMPLATES/TITULOC.XHTML")), "new c");
    EXPECT_EQ(m_folder.read(QStringLiteral("TEMPLATES/titulom.xhtml")), "old m");
    EXPECT_EQ(m_folder.read(QStringLiteral("TITULOM.XHTML")), "new m");
    EXPECT_TRUE(m_starts.empty());

    QFile::remove(m_folder.file(QStringLiteral("TITULOM.XHTML")));
    m_folder.write(QStringLiteral("TITULOC.XHTML"), "alone");
    runUpdater();
    EXPECT_EQ(m_folder.read(QStringLiteral("TITULOC.XHTML")), "alone");
}

// A version package that fails at any point after its first entries were read leaves the whole
// old version: every file it replaced is back, the files it added are gone, nothing is left of
// what was kept on the way.
struct PartWayRow
{
    const char* name;
    const char* packageFolder;
    std::function<QByteArray()> package;
    int failingStarts;
    // The mark that the version is whole cannot be written (its name is taken by a folder).
    bool markBlocked = false;
};

void PrintTo(const PartWayRow& row, std::ostream* out)
{
    *out << row.name;
}

class UpdaterPartWayTest : public UpdaterTest, public ::testing::WithParamInterface<PartWayRow>
{
};

QByteArray newVersionEntries(const std::vector<QByteArray>& more)
{
    std::vector<QByteArray> entries{entry("tessora", newProgram), entry("LEIAME.txt", "new notes"),
                                    entry("lib\\plugin.so", "new plugin"), entry("NOVO.txt", "added")};
    entries.insert(entries.end(), more.begin(), more.end());
    return package(entries);
}

TEST_P(UpdaterPartWayTest, LeavesTheWholeOldVersion)
{
    m_folder.write(QStringLiteral("LEIAME.txt"), "old notes");
    m_folder.write(QStringLiteral("lib/plugin.so"), "old plugin");
    m_folder.write(QLatin1String(GetParam().packageFolder) + QStringLiteral("/versaoatu._zip"), GetParam().package());
    runUpdater(GetParam().failingStarts, {}, [this](const QString& status) {
        if (GetParam().markBlocked && status == QStringLiteral("Atualização concluída..."))
            QDir().mkpath(m_folder.file(QStringLiteral("_versao_anterior/inteira")));
    });
    SCOPED_TRACE(m_log.join(QLatin1Char('\n')).toStdString());

    ASSERT_FALSE(m_starts.empty());
    EXPECT_EQ(m_starts.back().programBytes, oldProgram);
    EXPECT_EQ(m_folder.read(QStringLiteral("tessora")), oldProgram);
    EXPECT_EQ(m_folder.read(QStringLiteral("LEIAME.txt")), "old notes");
    EXPECT_EQ(m_folder.read(QStringLiteral("lib/plugin.so")), "old plugin");
    for (const char* gone : {"NOVO.txt", "_tessora", "_versao_anterior", "receber/pedido/cargaJSON._zip"})
        EXPECT_FALSE(m_folder.exists(QLatin1String(gone))) << gone;
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("tmp")), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UpdaterPartWayTest,
    ::testing::Values(
        // The fifth entry is damaged: four were read whole before it.
        PartWayRow{"DamagedFifthEntry", "receber/tudo",
                   [] { return damaged(newVersionEntries({entry("ULTIMO.txt", "last")})); }, 0},
        // Read whole and put in place; then the load it brought turns out damaged.
        PartWayRow{"DamagedLoadAfterTheFiles", "receber/pedido",
                   [] {
                       return newVersionEntries({entry("receber\\pedido\\cargaJSON._zip", damaged(package({entry("a.json", "[1]")})))});
                   },
                   0},
        // Put in place whole, but the new program does not start.
        PartWayRow{"NewProgramDoesNotStart", "receber/pedido", [] { return newVersionEntries({}); }, 1},
        // Put in place whole, but it cannot be marked so: a later run would take it for a
        // version half in place.
        PartWayRow{"WholeMarkNotWritten", "receber/tudo", [] { return newVersionEntries({}); }, 0, true}),
    [](const ::testing::TestParamInfo<PartWayRow>& row) { return std::string(row.param.name); });

// Copies every file below `from` into `to`, which is emptied first: a program folder as it was at
// one moment, to go on from there as a killed run left it.
void copyFolder(const QString& from, const QString& to)
{
    QDir target(to);
    for (const QString& name : target.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QFileInfo info(target.filePath(name));
        if (info.isDir() && !info.isSymLink())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString copy = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        QDir().mkpath(QFileInfo(copy).absolutePath());
        ASSERT_TRUE(QFile::copy(source, copy)) << source.toStdString();
    }
    for (const char* folder : {"receber/pedido", "receber/tudo", "TEMPLATES"})
        QDir().mkpath(to + QLatin1Char('/') + QLatin1String(folder));
}

// The updater killed right after it started the new Tessora: at its next start the backup and
// the old version's files are gone before anything else, and the new version stays.
TEST_F(UpdaterTest, WhatARunKilledAfterTheRestartLeftIsGoneAtTheNextStart)
{
    m_folder.write(QStringLiteral("LEIAME.txt"), "old notes");
    m_folder.write(QStringLiteral("lib/plugin.so"), "old plugin");
    m_folder.write(QStringLiteral("receber/pedido/versaoatu._zip"), newVersionEntries({}));
    QTemporaryDir killedAt;
    runUpdater(0, [&] { copyFolder(m_folder.path(), killedAt.path()); });
    copyFolder(killedAt.path(), m_folder.path());
    ASSERT_TRUE(m_folder.exists(QStringLiteral("_tessora")));

    m_starts.clear();
    m_folder.write(QStringLiteral("receber/pedido/cargaJSON._zip"), package({entry("a.json", "[1]")}));
    runUpdater();
    ASSERT_EQ(m_starts.size(), 1u);
    EXPECT_FALSE(m_starts[0].backupPresent);
    EXPECT_EQ(m_starts[0].programBytes, newProgram);
    EXPECT_EQ(m_folder.read(QStringLiteral("LEIAME.txt")), "new notes");
    EXPECT_EQ(m_folder.read(QStringLiteral("NOVO.txt")), "added");
    EXPECT_FALSE(m_folder.exists(QStringLiteral("_tessora")));
    EXPECT_FALSE(m_folder.exists(QStringLiteral("_versao_anterior")));
}

// The updater killed while the version's files were going in: the next start puts the old
// version back first, so the backup it makes before installing again is the old program.
TEST_F(UpdaterTest, AVersionHalfInPlaceWhenTheRunWasKilledIsUndoneAtTheNextStart)
{
    m_folder.write(QStringLiteral("LEIAME.txt"), "old notes");
    m_folder.write(QStringLiteral("lib/plugin.so"), "old plugin");
    m_folder.write(QStringLiteral("receber/pedido/versaoatu._zip"), newVersionEntries({}));
    QTemporaryDir killedAt;
    bool copied = false;
    runUpdater(0, {}, [&](const QString& status) {
        if (status == QStringLiteral("Atualização concluída...") && !copied) {
            copied = true;
            copyFolder(m_folder.path(), killedAt.path());
        }
    });
    ASSERT_TRUE(copied);
    copyFolder(killedAt.path(), m_folder.path());
    ASSERT_EQ(m_folder.read(QStringLiteral("tessora")), newProgram);

    m_starts.clear();
    runUpdater(0, [&] { EXPECT_EQ(m_folder.read(QStringLiteral("LEIAME.txt")), "new notes"); });
    ASSERT_EQ(m_starts.size(), 1u);
    EXPECT_EQ(m_starts[0].programBytes, newProgram);
    EXPECT_EQ(m_starts[0].backupBytes, oldProgram);
    EXPECT_TRUE(logHas(QStringLiteral("Atualização interrompida desfeita: versão anterior restaurada.")));
    EXPECT_FALSE(m_folder.exists(QStringLiteral("_tessora")));
    EXPECT_FALSE(m_folder.exists(QStringLiteral("_versao_anterior")));
}

TEST(LoadFileNames, XmoldAndUnderscoreJsonTakeTheirFinalNamesUnlessTheNameIsTaken)
{
    TempProgramFolder folder;
    for (const char* name : {"A.XMOLD", "a.xml", "B._json", "Cli.Ente.XMOLD", "d._json", "D.JSON"})
        folder.write(QStringLiteral("receber/tudo/") + QLatin1String(name), name);
    updater::NormalizeLoadFileNames();
    EXPECT_EQ(QDir(folder.file(QStringLiteral("receber/tudo"))).entryList(QDir::Files, QDir::Name),
              (QStringList{"A.XMOLD", "D.JSON", "a.xml", "b.json", "cli.ente.xml", "d._json"}));
}

} // namespace

