// The import as the program runs it: a program folder with the shipped db.XML, settings.conf and
// CONF.json, the database made by the real start-up (the main window's creation steps), the
// load routine's entry importJsonData.
#include "exchange/load/JsonDataImport.h"

#include "core/startsteps/MainWindowCreation.h"
#include "exchange/load/LoadMapping.h"
#include "exchange/load/PriceColumnDecoder.h"
#include "exchange/load/TableCatalogue.h"
#include "exchange/loadroutine/LoadRoutine.h"
#include "platform/db/Statement.h"
#include "platform/os/ProgramFolder.h"
#include "platform/ui/ScriptedDialogs.h"
#include "shared/LoadMark.h"
#include "../../shared/PackageBytes.h"
#include "support/KilledChild.h"
#include "support/ShippedCipher.h"
#include "support/StartedFolder.h"
#include "support/TempDatabase.h"
#include "support/TempProgramFolder.h"
#include "tools/demoload/DemoLoad.h"
#include "support/Helper.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <map>

using exchange::ImportReport;
using testing_support::TempProgramFolder;

namespace {

const char* const ChildFolderVariable = "TESSORA_TEST_IMPORT_CHILD";

void ship(const TempProgramFolder& folder, const char* name)
{
    QFile source(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/") + QLatin1String(name));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    folder.write(QLatin1String(name), source.readAll());
}

// The folder as the first start left it, with the shipped mapping beside it.
void shipAll(const TempProgramFolder& folder)
{
    testing_support::startedOnce(folder);
    ship(folder, "CONF.json");
}

exchange::LoadMapping shippedMapping()
{
    auto mapping = exchange::LoadMapping::read(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/CONF.json"));
    EXPECT_TRUE(mapping.ok());
    return std::move(mapping).value();
}

// The program as it runs after its start: the database made from the shipped schema file.
struct StartedProgram
{
    platform::ui::ScriptedDialogs dialogs;
    core::MainWindowCreation creation;
    bool started = creation.run();

    platform::db::Connection& db() { return creation.database().db(); }
    platform::db::Transaction& Sessao() { return creation.database().Sessao(); }
    ImportReport import() { return exchange::importJsonData(db(), Sessao()); }

    QStringList rows(const QString& sql) { return testing_support::queryRows(db(), Sessao(), sql); }
    std::int64_t count(const QString& table) { return rows(QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0).toLongLong(); }
};

// The load routine as the main window runs it on the started program, with the user code it asks.
struct ProgramLoadRoutine
{
    ProgramLoadRoutine(StartedProgram& program, const core::PriceCipher* cipher)
        : directives(program.creation.directives()),
          routine({program.db(), program.Sessao(), config, firstRunCheck, directives, cipher}, hooks())
    {
    }
    static exchange::LoadRoutineHooks hooks()
    {
        exchange::LoadRoutineHooks h;
        h.askUserCode = [] { return QStringLiteral("REP1"); };
        return h;
    }

    core::TConfigCon config;
    bool firstRunCheck = false;
    core::TDiretivas directives;
    exchange::LoadRoutine routine;
};

QString failureOf(const ImportReport& report, const QString& table)
{
    const auto messages = report.failureMessages();
    for (const QString& message : messages)
        if (message.contains(QStringLiteral(": ") + table + QLatin1Char(';')))
            return message;
    return {};
}

// Every row of every table of the mapping, each column as the program reads it back, in order.
std::map<QString, QStringList> everyRow(StartedProgram& program, const exchange::LoadMapping& mapping)
{
    std::map<QString, QStringList> tables;
    for (const auto& table : mapping.tables) {
        QStringList columns;
        for (const auto& column : exchange::TableCatalogue::columns(program.db(), program.Sessao(), table.table))
            columns << column.name;
        QStringList rows = program.rows(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(','), table.table));
        rows.sort();
        tables[table.table] = rows;
    }
    return tables;
}

// The first row where two lists differ, readably; empty when they are equal.
std::string firstDifference(const QStringList& expected, const QStringList& actual)
{
    for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i)
        if (expected.value(i, QStringLiteral("<none>")) != actual.value(i, QStringLiteral("<none>")))
            return QStringLiteral("row %1: %2 / %3").arg(i).arg(expected.value(i, QStringLiteral("<none>")), actual.value(i, QStringLiteral("<none>"))).toStdString();
    return {};
}

// Replaces the value of `column` (through the mapping's key) in row `row` of a received file.
void damage(const TempProgramFolder& folder, const exchange::LoadMapping& mapping, const QString& table, const QString& column,
            std::size_t row, const std::string& text)
{
    std::string key;
    for (const auto& mapped : mapping.tables)
        if (mapped.table == table)
            for (const auto& [name, json] : mapped.columns)
                if (name == column)
                    key = json.toStdString();
    ASSERT_FALSE(key.empty());
    const QString file = QStringLiteral("receber/tudo/") + table + QStringLiteral(".json");
    auto data = nlohmann::ordered_json::parse(folder.read(file).toStdString());
    ASSERT_GT(data["CAD"].size(), row);
    data["CAD"][row][key] = text;
    folder.write(file, QByteArray::fromStdString(data.dump()));
}

// The waits between file steps are no part of what these tests look at.
class ImportOnShippedFiles : public ::testing::Test
{
protected:
    void SetUp() override { qputenv("TESSORA_PAUSE_SCALE", "0"); }
};
using ImportChild = ImportOnShippedFiles;

} // namespace

// The child of the test below: starts the program in the folder it is given and imports until
// the fourth table is under way; there it says so and waits to be killed.
TESSORA_HELPER_F(ImportChild, ImportsUntilKilled)
{
    const QString folder = qEnvironmentVariable(ChildFolderVariable);
    ASSERT_FALSE(folder.isEmpty());
    platform::os::ProgramFolder::setOverride(folder);
    StartedProgram program;
    ASSERT_TRUE(program.started);
    int tables = 0;
    exchange::importJsonData(program.db(), program.Sessao(), [&](const QString& text) {
        if (!text.startsWith(QStringLiteral("Importando")) || text.contains(QLatin1Char('\r')) || ++tables < 4)
            return;
        std::cout << "IMPORTING " << tables << std::endl;
        std::getchar(); // the test never writes: this process ends by being killed
    });
    FAIL() << "the import ended before it was killed";
}

// A crash during an import must not leave two loads mixed: the tables done before the crash
// were never committed, so their files must still be there for the next import, which then
// takes the whole new load.
TEST_F(ImportOnShippedFiles, AnImportKilledHalfWayIsTakenWholeByTheNext)
{
    TempProgramFolder folder;
    shipAll(folder);
    const auto mapping = shippedMapping();
    {
        StartedProgram program;
        ASSERT_TRUE(program.started);
        ASSERT_TRUE(tools::DemoLoadWriter(mapping, tools::DemoLoadSize::scaled(0.03), 1).write(folder.file("receber/tudo")).ok());
        const ImportReport old = program.import();
        ASSERT_FALSE(old.hasFailures()) << old.failureMessages().front().toStdString();
    }
    tools::DemoLoadWriter newLoad(mapping, tools::DemoLoadSize::scaled(0.01), 2);
    ASSERT_TRUE(newLoad.write(folder.file("receber/tudo")).ok());

    testing_support::runChildUntilKilled(QStringLiteral("ImportChild.ImportsUntilKilled"), ChildFolderVariable,
                                         folder.path(), QByteArrayLiteral("IMPORTING 4"));

    StartedProgram program;
    ASSERT_TRUE(program.started);
    const ImportReport report = program.import();
    EXPECT_FALSE(report.hasFailures());
    EXPECT_EQ(report.tables.size(), mapping.tables.size()); // none was taken for done
    for (const auto& table : mapping.tables) {
        SCOPED_TRACE(table.table.toStdString());
        if (table.table != QStringLiteral("PROGRAMAS")) { // only ever gains codes
            EXPECT_EQ(program.count(table.table), newLoad.rowCounts().at(table.table));
        }
        EXPECT_FALSE(folder.exists(QStringLiteral("receber/tudo/") + table.file + QStringLiteral(".json")));
        EXPECT_TRUE(folder.exists(QStringLiteral("receber/tudo/") + table.file + QStringLiteral("._json")));
    }
}

// Dates are read as the system writes them, never guessed; text Windows-1252 cannot hold
// becomes "?"; a value a column refuses is told with its row and column; a key given twice in
// one row fails its table; NUMERIC values keep every digit.
TEST_F(ImportOnShippedFiles, ValuesAreReadExactlyOrRefusedWithTheirRowAndColumn)
{
    TempProgramFolder folder;
    shipAll(folder);
    StartedProgram program;
    ASSERT_TRUE(program.started);
    folder.write("receber/tudo/TITULOS.json", R"({"CAD":[
        {"CDCLI":1,"NRTIT":"A1","CDFIL":1,"DTEMIS":"05/01/2026","DTVENC":"2026-01-13T00:00:00","VLTIT":"92233720368547758.07","SIT":"Ω","CHNFE":"ação € ☺"},
        {"CDCLI":1,"NRTIT":"A2","CDFIL":1,"DTEMIS":"13/01/2026 08:30:00","DTVENC":"2026-02-28","VLTIT":-0.07,"SIT":"AB","CHNFE":null},
        {"CDCLI":1,"NRTIT":"A3","CDFIL":1,"DTEMIS":"05.01.2026","DTVENC":"2026-01-05 10:11:12.345","VLTIT":1,"SIT":"AB","CHNFE":null}]})");
    folder.write("receber/tudo/DOCUMENTO_CLIENTE.json", R"({"CAD":[
        {"CDCLI":1,"NMDOC":"ALVARA","DTVENC":"31/12/2026","SIT":"OK","STATUS":"x"},
        {"CDCLI":1,"NMDOC":"CRF","DTVENC":"2026-13-01","SIT":"OK","STATUS":"x"}]})");
    folder.write("receber/tudo/LINHA.json", R"({"CAD":[{"CDLINHA":1,"NMLINHA":"A","VLMIN":1},{"CDLINHA":2,"NMLINHA":"B","VLMIN":1,"NMLINHA":"C"}]})");
    folder.write("receber/tudo/FORNECEDOR.json", R"({"CAD":[{"CDFORN":1,"RZFORN":")" + QByteArray(200, 'R') + R"(","NMFORN":"F"}]})");

    // Each refused file alone: the load fails whole, with the row and column named, and stays.
    const std::vector<std::pair<QString, QString>> refused = {
        {QStringLiteral("DOCUMENTO_CLIENTE"), QStringLiteral("registro 2, coluna VENCIMENTO")},
        {QStringLiteral("LINHA"), QStringLiteral("\"NMLINHA\" mais de uma vez")},
        {QStringLiteral("FORNECEDOR"), QStringLiteral("registro 1, coluna RAZAO")}};
    const QString aside = folder.file(QStringLiteral("aside"));
    QDir().mkpath(aside);
    for (const auto& [table, _] : refused)
        QFile::rename(folder.file(QStringLiteral("receber/tudo/") + table + QStringLiteral(".json")), aside + QLatin1Char('/') + table);

    ASSERT_FALSE(program.import().hasFailures());
    EXPECT_EQ(program.rows("SELECT TITULO, EMISSAO, VENCIMENTO, CAST(VALOR AS VARCHAR(30)), SITUACAO, CHAVENFE FROM TITULOS ORDER BY 1"),
              QStringList({"A1|05/01/2026|13/01/2026|92233720368547758.07|?|ação € ?", "A2|13/01/2026|28/02/2026|-0.07|AB|<null>",
                           "A3|05/01/2026|05/01/2026|1.00|AB|<null>"}));
    EXPECT_TRUE(folder.exists(QStringLiteral("receber/tudo/TITULOS._json")));

    for (const auto& [table, reason] : refused) {
        SCOPED_TRACE(table.toStdString());
        const QString file = QStringLiteral("receber/tudo/") + table + QStringLiteral(".json");
        QFile::rename(aside + QLatin1Char('/') + table, folder.file(file));
        const ImportReport report = program.import();
        const QString message = failureOf(report, table);
        EXPECT_TRUE(message.contains(reason)) << message.toStdString();
        if (table == QStringLiteral("DOCUMENTO_CLIENTE")) {
            EXPECT_TRUE(message.contains(QStringLiteral("2026-13-01"))) << message.toStdString();
        }
        EXPECT_EQ(program.count(table), 0);
        EXPECT_TRUE(folder.exists(file));
        QFile::remove(folder.file(file));
    }
}

// FILE, CHAVEDEL and INFIMPORT are found by name: a mapping that writes them after the columns
// imports the same load into the same tables.
TEST_F(ImportOnShippedFiles, TheMappingIsReadByNameNotByPosition)
{
    TempProgramFolder folder;
    shipAll(folder);
    auto conf = nlohmann::ordered_json::parse(folder.read(QStringLiteral("CONF.json")).toStdString());
    for (auto& element : conf["CONF"])
        for (auto& [table, body] : element.items()) {
            nlohmann::ordered_json moved = nlohmann::ordered_json::object();
            for (auto& [key, value] : body[0].items())
                if (key != "FILE" && key != "CHAVEDEL" && key != "INFIMPORT")
                    moved[key] = value;
            for (const char* key : {"INFIMPORT", "CHAVEDEL", "FILE"})
                moved[key] = body[0][key];
            body[0] = moved;
        }
    folder.write(QStringLiteral("CONF.json"), QByteArray::fromStdString(conf.dump()));
    StartedProgram program;
    ASSERT_TRUE(program.started);
    const auto mapping = shippedMapping();
    tools::DemoLoadWriter load(mapping, tools::DemoLoadSize::scaled(0.01));
    ASSERT_TRUE(load.write(folder.file("receber/tudo")).ok());
    const ImportReport report = program.import();
    EXPECT_FALSE(report.hasFailures()) << (report.hasFailures() ? report.failureMessages().front().toStdString() : std::string());
    for (const auto& table : mapping.tables)
        EXPECT_EQ(program.count(table.table), load.rowCounts().at(table.table)) << table.table.toStdString();
}

// The load routine deciphers the enciphered prices as their rows arrive. What it stores must be
// what the import followed by the decoding stored, byte for byte, in every table; and where a
// text cannot be deciphered, the same rows and the same message: the decoding stops at that
// table of CPT and decodes none after it.
TEST_F(ImportOnShippedFiles, PricesDecipheredAsTheirRowsArriveAreStoredAsTheDecodingStoresThem)
{
    const auto mapping = shippedMapping();
    struct Case
    {
        const char* name;
        QString table, column; // the enciphered value damaged, none when empty
    };
    for (const Case& c : {Case{"whole load", {}, {}}, Case{"a damaged discount", "TMP_COND_PROD", "CDESCONTO"},
                          Case{"a damaged kit price", "TMP_KIT_PROMOCAO_PRODUTO", "CPRECO_PARTIDA"}}) {
        SCOPED_TRACE(c.name);
        std::map<QString, QStringList> rows[2];
        QString messages[2];
        std::map<QString, testing_support::TableStats> stats;
        // One load for both ways (the cipher writes a value differently each time).
        const core::PriceCipher cipher = testing_support::shippedPriceCipher();
        QTemporaryDir sent;
        tools::DemoLoadWriter load(mapping, tools::DemoLoadSize::scaled(0.01), 7);
        load.setCipher(&cipher, tools::DemoLoadWriter::defaultEncipheredTables());
        ASSERT_TRUE(load.write(sent.path()).ok());
        for (int way = 0; way < 2; ++way) {
            TempProgramFolder folder;
            shipAll(folder);
            StartedProgram program;
            ASSERT_TRUE(program.started);
            ASSERT_TRUE(program.creation.priceCipher().has_value());
            for (const QString& name : QDir(sent.path()).entryList(QDir::Files))
                folder.write(QStringLiteral("receber/tudo/") + name, testing_support::readFile(sent.filePath(name)));
            if (!c.table.isEmpty())
                damage(folder, mapping, c.table, c.column, 3, "0ZZZZZZZZZZZZZZZZZZZ");
            if (way == 0) {
                // The import as received, then the decoding, as the load routine ran them before.
                const ImportReport report = program.import();
                ASSERT_FALSE(report.hasFailures());
                const QString cpt = program.rows(QStringLiteral("SELECT CPT FROM PARAM_PE")).value(0);
                platform::db::Statement(program.db(), program.Sessao(), QStringLiteral("EXECUTE PROCEDURE SP_CARREGA_TABS_CPT(-1,-1,-1,-1,NULL)")).execute();
                exchange::PriceColumnDecoder decoder(program.db(), program.Sessao(), *program.creation.priceCipher());
                const auto decoded = decoder.decipherTmpPriceColumns(cpt);
                messages[way] = decoded ? QString() : decoded.error();
                program.Sessao().commitRetaining();
            } else {
                const auto routine = ProgramLoadRoutine(program, &*program.creation.priceCipher()).routine.run();
                messages[way] = routine ? QString() : routine.error();
                stats = testing_support::tableStats(program.db());
            }
            rows[way] = everyRow(program, mapping);
        }
        EXPECT_EQ(messages[0].toStdString(), messages[1].toStdString());
        EXPECT_EQ(c.table.isEmpty(), messages[1].isEmpty()) << messages[1].toStdString();
        for (const auto& table : mapping.tables) {
            SCOPED_TRACE(table.table.toStdString());
            EXPECT_FALSE(rows[0][table.table].isEmpty());
            EXPECT_EQ(firstDifference(rows[0][table.table], rows[1][table.table]), "");
            // Deciphered as they arrived, the price rows were written once.
            if (c.table.isEmpty()) {
                EXPECT_EQ(stats[table.table].updates, 0);
            }
        }
    }
}

// A load is applied whole or not at all, through the load routine on the shipped files: a bad file
// among the 36, a set without one of them, the database refusing a write half-way, and a load
// package truncated or with an entry's size too small or too large all leave every table on the
// previous load, say why, and keep what arrived loose for the next try. The good load then goes
// in whole.
TEST_F(ImportOnShippedFiles, ALoadIsAppliedWholeOrNotAtAll)
{
    TempProgramFolder folder;
    shipAll(folder);
    const auto mapping = shippedMapping();
    StartedProgram program;
    ASSERT_TRUE(program.started);
    ProgramLoadRoutine load(program, nullptr);
    core::Database& d = program.creation.database();
    const auto runRoutine = [&] {
        program.dialogs.clear();
        (void)load.routine.run();
        return program.dialogs.texts().join(QStringLiteral("\n"));
    };

    ASSERT_TRUE(tools::DemoLoadWriter(mapping, tools::DemoLoadSize::scaled(0.01), 1).write(folder.file("receber/tudo")).ok());
    ASSERT_EQ(runRoutine(), QString());
    const auto oldLoad = everyRow(program, mapping);

    QTemporaryDir sent;
    tools::DemoLoadWriter newLoad(mapping, tools::DemoLoadSize::scaled(0.01), 2);
    ASSERT_TRUE(newLoad.write(sent.path()).ok());
    const QStringList names = QDir(sent.path()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), mapping.tables.size());
    const auto placeLoose = [&](const QString& without) {
        for (const QString& name : names)
            if (name != without)
                folder.write(QStringLiteral("receber/tudo/") + name, testing_support::readFile(sent.filePath(name)));
    };
    // The new load as one package, the entry `sizeOf` names carrying a size off by `sizeOff`.
    const auto newPackage = [&](const QString& sizeOf, int sizeOff) {
        std::vector<QByteArray> entries;
        for (const QString& name : names) {
            const QByteArray data = testing_support::readFile(sent.filePath(name));
            if (name != sizeOf) {
                entries.push_back(package_bytes::entry(name.toLatin1(), data));
                continue;
            }
            entries.push_back(package_bytes::int32le(qint32(name.size())) + name.toLatin1() + package_bytes::int32le(qint32(data.size() + sizeOff))
                              + package_bytes::zlibStream(data));
        }
        return package_bytes::package(entries);
    };
    const auto receivedLoose = [&] {
        return QDir(folder.file("receber/tudo")).entryList({QStringLiteral("*.json")}, QDir::Files);
    };

    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        QString messageHas;
        bool looseStays;
    };
    const std::vector<Case> cases = {
        {"one bad file among 36",
         [&] {
             placeLoose({});
             damage(folder, mapping, QStringLiteral("ESTOQUE"), QStringLiteral("QTDE_EST"), 2, "muito");
         },
         QStringLiteral("Falha ao importar: ESTOQUE;\rContador de registros: 3\rMotivo: registro 3, coluna QTDE_EST"), true},
        {"a set whose route was cut half-way",
         [&] {
             shared::LoadPlacing placing(folder.file("receber/tudo"), "a test");
             ASSERT_TRUE(placing.begin().ok());
             placeLoose({});
         },
         QStringLiteral("A carga recebida foi interrompida antes de chegar inteira e não foi importada."), true},
        {"a set whose mark names a file that is gone",
         [&] {
             placeLoose({});
             shared::LoadPlacing placing(folder.file("receber/tudo"), "a test");
             ASSERT_TRUE(placing.begin().ok());
             ASSERT_TRUE(placing.finish(names).ok());
             QFile::remove(folder.file("receber/tudo/PARAM_PE.json"));
         },
         QStringLiteral("A carga recebida está incompleta e não foi importada: falta(m) 1 arquivo(s) (PARAM_PE.json)."), true},
        {"the database refusing a write half-way",
         [&] {
             placeLoose({});
             platform::db::Statement(d.db(), d.Sessao(), QStringLiteral("CREATE EXCEPTION E_GRAVACAO 'falha de gravacao'")).execute();
             platform::db::Statement(d.db(), d.Sessao(), QStringLiteral("CREATE TRIGGER T_GRAVACAO FOR PRODUTO BEFORE INSERT POSITION 99 AS "
                                                                        "BEGIN EXCEPTION E_GRAVACAO; END")).execute();
             d.Sessao().commitRetaining();
         },
         QStringLiteral("Falha ao importar: PRODUTO;\rContador de registros: 1\r"), true},
        {"a truncated package",
         [&] { folder.write("receber/pedido/cargaJSON._zip", newPackage({}, 0).chopped(5000)); },
         QStringLiteral("Não foi possível descompactar a carga recebida."), false},
        {"an entry's size too small",
         [&] { folder.write("receber/pedido/cargaJSON._zip", newPackage(QStringLiteral("PRODUTO.json"), -1)); },
         QStringLiteral("Não foi possível descompactar a carga recebida."), false},
        {"an entry's size too large",
         [&] { folder.write("receber/pedido/cargaJSON._zip", newPackage(QStringLiteral("PRODUTO.json"), 1)); },
         QStringLiteral("Não foi possível descompactar a carga recebida."), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const QString shown = runRoutine();
        EXPECT_TRUE(shown.contains(c.messageHas)) << shown.toStdString();
        const auto rows = everyRow(program, mapping);
        for (const auto& table : mapping.tables)
            EXPECT_EQ(firstDifference(oldLoad.at(table.table), rows.at(table.table)), "") << table.table.toStdString();
        if (c.looseStays) {
            EXPECT_TRUE(shown.contains(QStringLiteral("A carga anterior foi mantida"))) << shown.toStdString();
            EXPECT_EQ(receivedLoose().size(), names.size() - (c.messageHas.contains(QStringLiteral("PARAM_PE")) ? 1 : 0));
        } else {
            // Nothing of a package that does not read whole is placed.
            EXPECT_TRUE(receivedLoose().isEmpty()) << receivedLoose().join(' ').toStdString();
        }
        // As the next exchange's cleaning leaves the received folders.
        for (const QString& name : receivedLoose())
            QFile::remove(folder.file(QStringLiteral("receber/tudo/") + name));
        QFile::remove(folder.file("receber/tudo/carga.lst"));
        QFile::remove(folder.file("receber/pedido/cargaJSON._zip"));
        if (QString(c.name).contains(QStringLiteral("database"))) {
            platform::db::Statement(d.db(), d.Sessao(), QStringLiteral("DROP TRIGGER T_GRAVACAO")).execute();
            platform::db::Statement(d.db(), d.Sessao(), QStringLiteral("DROP EXCEPTION E_GRAVACAO")).execute();
            d.Sessao().commitRetaining();
        }
    }

    // The good load, as a package: whole.
    folder.write("receber/pedido/cargaJSON._zip", newPackage({}, 0));
    ASSERT_EQ(runRoutine(), QString());
    for (const auto& table : mapping.tables) {
        if (table.table != QStringLiteral("PROGRAMAS")) { // only ever gains codes
            EXPECT_EQ(program.count(table.table), newLoad.rowCounts().at(table.table)) << table.table.toStdString();
        }
    }
    EXPECT_TRUE(receivedLoose().isEmpty());

    // A load of fewer tables that arrives whole, as a package, is known whole by its own mark: its
    // tables are imported and the others keep the load before it.
    const auto before = everyRow(program, mapping);
    QTemporaryDir third;
    tools::DemoLoadWriter thirdLoad(mapping, tools::DemoLoadSize::scaled(0.01), 3);
    ASSERT_TRUE(thirdLoad.write(third.path()).ok());
    const QStringList brought{QStringLiteral("ESTOQUE"), QStringLiteral("TITULOS")};
    std::vector<QByteArray> entries;
    for (const QString& table : brought)
        entries.push_back(package_bytes::entry((table + QStringLiteral(".json")).toLatin1(),
                                               testing_support::readFile(third.filePath(table + QStringLiteral(".json")))));
    folder.write("receber/pedido/cargaJSON._zip", package_bytes::package(entries));
    ASSERT_EQ(runRoutine(), QString());
    const auto after = everyRow(program, mapping);
    for (const auto& table : mapping.tables) {
        SCOPED_TRACE(table.table.toStdString());
        if (brought.contains(table.table)) {
            EXPECT_EQ(program.count(table.table), thirdLoad.rowCounts().at(table.table));
            EXPECT_NE(after.at(table.table), before.at(table.table));
        } else {
            EXPECT_EQ(firstDifference(before.at(table.table), after.at(table.table)), "");
        }
    }
    EXPECT_FALSE(folder.exists("receber/tudo/carga.lst"));
}
