#include "exchange/load/JsonDataImport.h"

#include "exchange/load/ImportWaitPanel.h"
#include "platform/db/Statement.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/WaitPanel.h"
#include "support/TempDatabase.h"

#include "shared/LoadMark.h"
#include "support/LoadMarkState.h"
#include <gtest/gtest.h>

using exchange::ImportReport;
using exchange::JsonDataImport;
using platform::db::Statement;

namespace {

class JsonDataImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.exec(R"(
            CREATE TABLE CLIENTE (COD_CLI INTEGER NOT NULL, RAZAO VARCHAR(60), OBS VARCHAR(20), LIMITE NUMERIC(18,2),
                                  DTALVARA DATE, CONSTRAINT PK_CLIENTE PRIMARY KEY (COD_CLI));
            CREATE TABLE LINHA (CDLINHA INTEGER NOT NULL, NOME VARCHAR(10), NOTA BLOB SUB_TYPE TEXT,
                                CONSTRAINT PK_LINHA PRIMARY KEY (CDLINHA));
            CREATE TABLE PROGRAMAS (CODIGO INTEGER NOT NULL, DESCRICAO VARCHAR(40), DIRPEDIDO VARCHAR(100),
                                    CONSTRAINT PK_PROGRAMAS PRIMARY KEY (CODIGO));
            INSERT INTO LINHA VALUES (9, 'ANTIGA', NULL);
            INSERT INTO PROGRAMAS VALUES (1, 'PADRAO LOCAL', 'C:\MEU');
            INSERT INTO PROGRAMAS VALUES (5, 'OUTRO', NULL);
        )");
        writeConf(R"({"VERSAO":"1.0.0.0","CONF":[
            {"CLIENTE":[{"FILE":"CLIENTES","CHAVEDEL":"CDCLI","INFIMPORT":"Clientes e Condi#231;#245;es",
                         "COD_CLI":"CDCLI","RAZAO":"RZ","OBS":"OB","LIMITE":"LIM","DTALVARA":"DTA","NAO_EXISTE":"RZ"}]},
            {"LINHA":[{"FILE":"LINHA","CHAVEDEL":"CD","INFIMPORT":"Linhas","CDLINHA":"CD","NOME":"NM","NOTA":"NT"}]},
            {"PROGRAMAS":[{"FILE":"PROGRAMAS","CHAVEDEL":"CDP","INFIMPORT":"Programas","CODIGO":"CDP","DESCRICAO":"DS"}]}]})");
    }

    void writeConf(const char* text) { db.folder().write("CONF.json", text); }
    void writeData(const QString& file, const QByteArray& text) { db.folder().write("receber/tudo/" + file, text); }

    QStringList rows(const QString& sql) { return db.rows(sql); }

    ImportReport run(int progressInterval = 10000)
    {
        JsonDataImport import(db.connection(), db.transaction(), exchange::importProgressOn(panel));
        import.setProgressInterval(progressInterval);
        return import.run();
    }

    testing_support::TempDatabase db;
    platform::ui::RecordingWaitPanel panel;
};

} // namespace

TEST_F(JsonDataImportTest, ImportsRowsAsWrittenAndLeavesDeletionMarksOut)
{
    writeData("clientes.json", R"({"CAD":[
        {"CDCLI":1,"RZ":"DROGARIA \"SÃO JOÃO\" D'ÁVILA","OB":12.50,"LIM":"1500.5","DTA":"2026-03-31"},
        {"CDCLI":-99,"RZ":"APAGAR","OB":"x","LIM":0,"DTA":null},
        {"LIM":-0.10,"DTA":null,"CDCLI":2,"RZ":"FARMÁCIA Ç","OB":"1e3"}]})");
    const ImportReport report = run(2);
    EXPECT_TRUE(report.filesPresent);
    ASSERT_EQ(report.tables.size(), 1u);
    const auto& outcome = report.tables[0];
    EXPECT_TRUE(outcome.imported) << outcome.error.toStdString();
    EXPECT_EQ(outcome.rowsRead, 3);
    EXPECT_EQ(outcome.rowsInserted, 2);
    EXPECT_EQ(outcome.rowsLeftOut, 1);
    // Member order differs in the third row; number texts keep their written form.
    EXPECT_EQ(rows("SELECT COD_CLI, RAZAO, OBS, CAST(LIMITE AS VARCHAR(20)), CAST(DTALVARA AS VARCHAR(10)) FROM CLIENTE ORDER BY 1"),
              QStringList({"1|DROGARIA \"SÃO JOÃO\" D'ÁVILA|12.50|1500.50|2026-03-31", "2|FARMÁCIA Ç|1e3|-0.10|<null>"}));
    EXPECT_FALSE(db.folder().exists("receber/tudo/clientes.json"));
    EXPECT_TRUE(db.folder().exists("receber/tudo/clientes._json"));
    EXPECT_EQ(panel.title(), "IMPORTAÇÃO DE DADOS");
    EXPECT_TRUE(panel.texts().contains("Importando \"Clientes e Condições\"."));
    EXPECT_TRUE(panel.texts().contains("Importando \"Clientes e Condições\".\r2 registros"));
    EXPECT_FALSE(panel.isVisible());
}

// A load goes in whole or not at all: whichever table fails, and however, every table holds the
// previous load afterwards, every received file stays for the next try, and the message names the
// table, the row, the reason and the file. The good load then goes in whole.
TEST_F(JsonDataImportTest, AFailingTableLeavesThePreviousLoadWholeAndItsFilesForTheNextTry)
{
    db.exec("INSERT INTO CLIENTE (COD_CLI, RAZAO) VALUES (3, 'ANTIGO')");
    struct Case
    {
        const char* what;
        const char* data;
        const char* setUp = nullptr; // the database refusing the write of a row
    };
    const std::vector<Case> failures = {
        {"value too long", R"({"CAD":[{"CD":1,"NM":"CURTO"},{"CD":2,"NM":"LONGO DEMAIS PARA A COLUNA"}]})"},
        {"not a number", R"({"CAD":[{"CD":1,"NM":"A"},{"CD":"dois","NM":"B"}]})"},
        {"broken file", R"({"CAD":[{"CD":1,"NM":"A"},{"CD":2,"NM":)"},
        {"key missing later", R"({"CAD":[{"CD":1,"NM":"A"},{"CD":2}]})"},
        {"same key, other values", R"({"CAD":[{"CD":1,"NM":"A"},{"CD":1,"NM":"B"}]})"},
        {"a write refused half-way", R"({"CAD":[{"CD":1,"NM":"A"},{"CD":2,"NM":"B"},{"CD":3,"NM":"C"}]})",
         "CREATE EXCEPTION E_GRAVACAO 'falha de gravacao';\n"
         "SET TERM ^ ;\n"
         "CREATE TRIGGER T_GRAVACAO FOR LINHA BEFORE INSERT AS BEGIN IF (NEW.CDLINHA = 2) THEN EXCEPTION E_GRAVACAO; END^\n"
         "SET TERM ; ^\n"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.what);
        if (c.setUp)
            db.exec(c.setUp);
        writeData("CLIENTES.json", R"({"CAD":[{"CDCLI":7,"RZ":"NOVO","OB":"","LIM":1,"DTA":null}]})");
        writeData("LINHA.json", c.data);
        const ImportReport report = run();
        ASSERT_EQ(report.tables.size(), 2u);
        EXPECT_FALSE(report.tables[0].imported);
        EXPECT_TRUE(report.tables[0].undone);
        EXPECT_FALSE(report.tables[1].imported);
        EXPECT_FALSE(report.tables[1].error.isEmpty());
        ASSERT_TRUE(report.hasFailures());
        ASSERT_EQ(report.failureMessages().size(), 1u);
        const QString message = report.failureMessages().front();
        EXPECT_TRUE(message.startsWith("Falha ao importar: LINHA;\rContador de registros: ")) << message.toStdString();
        EXPECT_TRUE(message.endsWith("\rArquivo: LINHA.json")) << message.toStdString();
        EXPECT_EQ(rows("SELECT CDLINHA, NOME FROM LINHA"), QStringList({"9|ANTIGA"}));
        EXPECT_EQ(rows("SELECT COD_CLI, RAZAO FROM CLIENTE"), QStringList({"3|ANTIGO"}));
        EXPECT_TRUE(db.folder().exists("receber/tudo/LINHA.json"));
        EXPECT_TRUE(db.folder().exists("receber/tudo/CLIENTES.json"));
        EXPECT_FALSE(db.folder().exists("receber/tudo/CLIENTES._json"));
        if (c.setUp)
            db.exec("DROP TRIGGER T_GRAVACAO; DROP EXCEPTION E_GRAVACAO;");
    }
    // The row counter names the row that failed.
    writeData("LINHA.json", R"({"CAD":[{"CD":1,"NM":"A"},{"CD":2,"NM":"B"},{"CD":3,"NM":"LONGO DEMAIS PARA A COLUNA"}]})");
    EXPECT_TRUE(run().failureMessages().front().startsWith("Falha ao importar: LINHA;\rContador de registros: 3\r"));

    writeData("LINHA.json", R"({"CAD":[{"CD":1,"NM":"A"},{"CD":2,"NM":"B"}]})");
    const ImportReport good = run();
    EXPECT_FALSE(good.hasFailures());
    // Committed: a second connection sees the whole new load.
    platform::db::Connection other;
    other.open(db.params());
    platform::db::Transaction otherTransaction(other);
    EXPECT_EQ(testing_support::queryRows(other, otherTransaction, "SELECT COD_CLI FROM CLIENTE"), QStringList({"7"}));
    EXPECT_EQ(testing_support::queryRows(other, otherTransaction, "SELECT CDLINHA FROM LINHA ORDER BY 1"), QStringList({"1", "2"}));
    EXPECT_TRUE(db.folder().exists("receber/tudo/CLIENTES._json"));
    EXPECT_TRUE(db.folder().exists("receber/tudo/LINHA._json"));
}

// With complete loads only, the load's mark decides: a set without a mark is imported table by
// table (a table whose file did not come keeps its rows); a set whose route was cut ("in
// progress") is refused whole; a complete mark's files must all be there.
TEST_F(JsonDataImportTest, OnlyALoadThatArrivedWholeIsImportedWhenAsked)
{
    db.exec("INSERT INTO CLIENTE (COD_CLI, RAZAO) VALUES (3, 'ANTIGO')");
    const QString folder = db.folder().file("receber/tudo");
    JsonDataImport import(db.connection(), db.transaction());
    import.setCompleteLoadsOnly(true);

    // Unmarked: what is there goes in, PROGRAMAS (not sent) and CLIENTE (not sent) stay.
    writeData("LINHA.json", R"({"CAD":[{"CD":1,"NM":"A"}]})");
    ImportReport report = import.run();
    EXPECT_FALSE(report.hasFailures()) << report.failureMessages().front().toStdString();
    EXPECT_EQ(rows("SELECT CDLINHA FROM LINHA"), QStringList({"1"}));
    EXPECT_EQ(rows("SELECT COD_CLI FROM CLIENTE"), QStringList({"3"}));
    EXPECT_EQ(rows("SELECT CODIGO FROM PROGRAMAS ORDER BY 1"), QStringList({"1", "5"}));
    EXPECT_TRUE(db.folder().exists("receber/tudo/LINHA._json"));
    EXPECT_FALSE(db.folder().exists("receber/tudo/carga.lst"));

    // A route cut after its first file: nothing of the set goes in, every file stays.
    {
        shared::LoadPlacing placing(folder, "a test");
        ASSERT_TRUE(placing.begin().ok());
        writeData("CLIENTES.json", R"({"CAD":[{"CDCLI":7,"RZ":"NOVO"}]})");
    }
    report = import.run();
    EXPECT_TRUE(report.cutLoad);
    EXPECT_EQ(report.failureMessages(),
              std::vector<QString>({"A carga recebida foi interrompida antes de chegar inteira e não foi importada."}));
    EXPECT_EQ(rows("SELECT COD_CLI FROM CLIENTE"), QStringList({"3"}));
    EXPECT_TRUE(db.folder().exists("receber/tudo/CLIENTES.json"));

    // Another route cannot vouch for the files of the one cut before it.
    {
        shared::LoadPlacing placing(folder, "another route");
        ASSERT_TRUE(placing.begin().ok());
        writeData("LINHA.json", R"({"CAD":[{"CD":2,"NM":"B"}]})");
        ASSERT_TRUE(placing.finish({"LINHA.json"}).ok());
    }
    EXPECT_EQ(testing_support::loadMarkState(folder), "in progress");
    // The cut route run again to its end: its mark names what it placed, each must be there.
    {
        shared::LoadPlacing placing(folder, "a test");
        ASSERT_TRUE(placing.begin().ok());
        ASSERT_TRUE(placing.finish({"CLIENTES.json", "LINHA.json", "TITULOS.json"}).ok());
    }
    report = import.run();
    EXPECT_EQ(report.missingFiles, QStringList({"TITULOS.json"}));
    EXPECT_EQ(report.failureMessages(),
              std::vector<QString>({"A carga recebida está incompleta e não foi importada: falta(m) 1 arquivo(s) (TITULOS.json)."}));
    EXPECT_EQ(rows("SELECT COD_CLI FROM CLIENTE"), QStringList({"3"}));
    // The file arrives (a file the mapping does not name, as the mark may list): the load goes in.
    writeData("TITULOS.json", R"({"CAD":[]})");
    report = import.run();
    EXPECT_FALSE(report.hasFailures());
    EXPECT_EQ(rows("SELECT COD_CLI FROM CLIENTE"), QStringList({"7"}));
    EXPECT_EQ(rows("SELECT CDLINHA FROM LINHA"), QStringList({"2"}));
    EXPECT_EQ(rows("SELECT CODIGO FROM PROGRAMAS ORDER BY 1"), QStringList({"1", "5"}));
    EXPECT_FALSE(db.folder().exists("receber/tudo/carga.lst")); // gone with the load it spoke for
}

// A table that cannot be emptied (a row another table refers to) keeps its rows.
TEST_F(JsonDataImportTest, ATableThatCannotBeEmptiedKeepsItsRows)
{
    db.exec("CREATE TABLE USA_LINHA (CDLINHA INTEGER REFERENCES LINHA (CDLINHA)); INSERT INTO USA_LINHA VALUES (9);");
    writeData("LINHA.json", R"({"CAD":[{"CD":1,"NM":"A"}]})");
    const ImportReport report = run();
    ASSERT_EQ(report.tables.size(), 1u);
    EXPECT_FALSE(report.tables[0].imported);
    EXPECT_TRUE(report.failureMessages().front().startsWith("Falha ao limpar tabela: LINHA;\rMotivo: "));
    EXPECT_EQ(rows("SELECT CDLINHA FROM LINHA"), QStringList({"9"}));
}

TEST_F(JsonDataImportTest, ARowSentTwiceIsInsertedOnce)
{
    const std::string note(3000, 'x'); // a text column without a length of its own
    writeData("LINHA.json", QByteArray::fromStdString(R"({"CAD":[{"CD":1,"NM":"A","NT":")" + note +
                                                      R"("},{"CD":2,"NM":"B","NT":null},{"CD":1,"NM":"A","NT":")" + note + R"("}]})"));
    const ImportReport report = run();
    ASSERT_TRUE(report.tables[0].imported) << report.tables[0].error.toStdString();
    EXPECT_EQ(report.tables[0].rowsInserted, 2);
    EXPECT_EQ(report.tables[0].rowsRepeated, 1);
    EXPECT_EQ(rows("SELECT CDLINHA, NOME, CHAR_LENGTH(NOTA) FROM LINHA ORDER BY 1"), QStringList({"1|A|3000", "2|B|<null>"}));
}

TEST_F(JsonDataImportTest, ProgramsOnlyGainNewCodes)
{
    writeData("PROGRAMAS.json", R"({"CAD":[{"CDP":1,"DS":"PADRAO DO SERVIDOR"},{"CDP":2,"DS":"NOVO"},{"CDP":2,"DS":"NOVO"}]})");
    const ImportReport report = run();
    ASSERT_TRUE(report.tables[0].imported) << report.tables[0].error.toStdString();
    EXPECT_EQ(rows("SELECT CODIGO, DESCRICAO, DIRPEDIDO FROM PROGRAMAS ORDER BY 1"),
              QStringList({"1|PADRAO LOCAL|C:\\MEU", "2|NOVO|<null>", "5|OUTRO|<null>"}));
}

// The first row decides the columns: a key it lacks leaves that column out for the whole table.
TEST_F(JsonDataImportTest, ColumnsComeFromTheFirstRow)
{
    writeData("CLIENTES.json", R"({"CAD":[{"CDCLI":1,"RZ":"A"},{"CDCLI":2,"RZ":"B","OB":"ignorado"}]})");
    const ImportReport report = run();
    ASSERT_TRUE(report.tables[0].imported) << report.tables[0].error.toStdString();
    EXPECT_EQ(rows("SELECT COD_CLI, RAZAO, OBS FROM CLIENTE ORDER BY 1"), QStringList({"1|A|<null>", "2|B|<null>"}));
}

TEST_F(JsonDataImportTest, AnEmptyFileLeavesTheTableAlone)
{
    writeData("LINHA.json", R"({"CAD":[]})");
    const ImportReport report = run();
    ASSERT_TRUE(report.tables[0].imported);
    EXPECT_EQ(rows("SELECT CDLINHA FROM LINHA"), QStringList({"9"}));
    EXPECT_TRUE(db.folder().exists("receber/tudo/LINHA._json"));
}

TEST_F(JsonDataImportTest, NothingReceivedOrNoMapping)
{
    EXPECT_FALSE(run().filesPresent);

    writeData("OUTRA.json", R"({"CAD":[{"A":1}]})"); // a file no mapping names stays as it is
    ImportReport report = run();
    EXPECT_TRUE(report.filesPresent);
    EXPECT_TRUE(report.tables.empty());
    EXPECT_TRUE(db.folder().exists("receber/tudo/OUTRA.json"));

    QFile::remove(db.folder().file("CONF.json"));
    writeData("LINHA.json", R"({"CAD":[{"CD":1,"NM":"A"}]})");
    report = run();
    EXPECT_TRUE(report.filesPresent);
    EXPECT_TRUE(report.mappingError.isEmpty());
    EXPECT_EQ(rows("SELECT CDLINHA FROM LINHA"), QStringList({"9"}));

    writeConf("{broken");
    platform::ui::ScriptedDialogs dialogs; // the import shows nothing itself: its caller does
    report = exchange::importJsonData(db.connection(), db.transaction());
    EXPECT_TRUE(report.filesPresent);
    EXPECT_TRUE(report.hasFailures());
    EXPECT_EQ(report.failureMessages().size(), 1u);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// Names from the mapping reach SQL only when the catalogue has them: a table the database does
// not have is a failure of that table, not SQL built from the file.
TEST_F(JsonDataImportTest, TableNamesAreCheckedAgainstTheCatalogue)
{
    for (const char* table : {"LINHA; DROP TABLE CLIENTE", "linha"}) {
        SCOPED_TRACE(table);
        writeConf(QStringLiteral(R"({"CONF":[{"%1":[{"FILE":"LINHA","CHAVEDEL":"CD","INFIMPORT":"x","CDLINHA":"CD"}]}]})")
                      .arg(QLatin1String(table)).toUtf8().constData());
        writeData("LINHA.json", R"({"CAD":[{"CD":1}]})");
        const ImportReport report = exchange::importJsonData(db.connection(), db.transaction());
        EXPECT_TRUE(report.filesPresent);
        EXPECT_EQ(report.failureMessages().size(), 1u);
        EXPECT_EQ(rows("SELECT COUNT(*) FROM CLIENTE"), QStringList({"0"}));
        EXPECT_EQ(rows("SELECT CDLINHA FROM LINHA"), QStringList({"9"}));
    }
}

