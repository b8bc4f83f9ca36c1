/*
 * Exercises the schema upgrade through UpgradeFixture. Each test passes an XML schema to
 * f.upgrade: the shipped deploy file, the inline Schema, or a small inline document. It then
 * inspects the database through the fixture's count, scalar and exec helpers, mostly by reading
 * the engine's catalogue tables. The cases cover creation from an empty folder, a second run that
 * writes nothing, a stop callback that cuts a run between tables, the error text of the first
 * failing step, unparsable statements that are logged and skipped, a database name that climbs out
 * of its folder, and malformed XML. Every test builds its own fixture, so no database is shared
 * between tests.
 */
#include "SchemaTestSupport.h"
#include "support/Assertions.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QFile>

using schema_test::UpgradeFixture;

namespace {

// Reads the deploy schema from the source tree. A file that cannot be opened yields an empty
// array, and the upgrade receives that empty array as its input.
QByteArray shippedSchema()
{
    QFile file(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/db.XML"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A schema with one table of each kind of step, used across the cases below.
const QByteArray Schema = R"(<?xml version="1.0" encoding="UTF-8"?>
<tessora versao="1.0.0.0">
  <banco><sql name="SB1"/></banco>
  <tabelas>
    <GRAVA_MODIFICACAO name="GRAVA_MODIFICACAO">
      <sql>CREATE TABLE GRAVA_MODIFICACAO (NOME_TABELA VARCHAR(63) NOT NULL, ID_MODIFICACAO INTEGER NOT NULL,
           CONSTRAINT PK_GRAVA_MODIFICACAO PRIMARY KEY (NOME_TABELA, ID_MODIFICACAO))</sql>
    </GRAVA_MODIFICACAO>
    <CLIENTE name="CLIENTE">
      <sql>CREATE TABLE CLIENTE (COD_CLI INTEGER NOT NULL PRIMARY KEY, RAZAO VARCHAR(10))</sql>
      <indice><I name="idx_cliente_razao">CREATE INDEX IDX_CLIENTE_RAZAO ON CLIENTE (RAZAO)</I></indice>
    </CLIENTE>
  </tabelas>
  <alteracoes>
    <CLIENTE name="Cliente">
      <cria_campos><C name="uf"><sql>ALTER TABLE CLIENTE ADD UF CHAR(2)</sql></C></cria_campos>
      <modificacoes>
        <campo name="razao" id="1"><sql>ALTER TABLE CLIENTE ALTER RAZAO TYPE VARCHAR(60)</sql></campo>
        <campo name="NAO_EXISTE" id="2"><sql>ALTER TABLE CLIENTE ALTER NAO_EXISTE TYPE VARCHAR(60)</sql></campo>
      </modificacoes>
      <sql/>
    </CLIENTE>
    <SEM_TABELA name="SEM_TABELA">
      <cria_campos><C name="X"><sql>ALTER TABLE SEM_TABELA ADD X INTEGER</sql></C></cria_campos>
    </SEM_TABELA>
  </alteracoes>
  <procedures>
    <SP_GET_CLIENTES name="SP_GET_CLIENTES"><sql>
      CREATE OR ALTER PROCEDURE SP_GET_CLIENTES RETURNS (ID INTEGER, RAZAO VARCHAR(60)) AS
      BEGIN
        FOR SELECT COD_CLI, RAZAO FROM CLIENTE ORDER BY COD_CLI INTO :ID, :RAZAO DO SUSPEND;
      END^
    </sql></SP_GET_CLIENTES>
  </procedures>
</tessora>)";

// Counts of user-defined catalogue objects plus the rows of the modification record table. They
// are taken before and after a second upgrade, and the defaulted operator== compares all five
// fields, so any new object or record shows as a difference.
struct Metadata
{
    int relations, fields, indexes, procedures, markers;
    bool operator==(const Metadata&) const = default;
};

// Each field comes from one COUNT query. RDB$SYSTEM_FLAG = 0 leaves out the engine's own objects.
// The last query reads GRAVA_MODIFICACAO directly, so that table must already exist when this is
// called.
Metadata metadata(UpgradeFixture& f)
{
    return {f.count("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0"),
            f.count("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$SYSTEM_FLAG = 0"),
            f.count("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$SYSTEM_FLAG = 0"),
            f.count("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$SYSTEM_FLAG = 0"),
            f.count("SELECT COUNT(*) FROM GRAVA_MODIFICACAO")};
}

} // namespace

TEST(SchemaUpgrade, createsTheShippedDatabaseFromNothing)
{
    UpgradeFixture f(UpgradeFixture::Empty);
    const auto status = f.upgrade(shippedSchema());
    ASSERT_OK(status);
    EXPECT_TRUE(f.folder().exists("DB/SB1.gdb"));
    ASSERT_TRUE(f.db().isOpen());
    EXPECT_EQ(f.db().dialect(), 3);
    EXPECT_EQ(f.count("SELECT MON$PAGE_SIZE FROM MON$DATABASE"), 16384);
    EXPECT_EQ(f.scalar("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"), "WIN1252");
    // COUNT and MAX are joined into one string, so "1:0" checks in one comparison that ID holds
    // exactly one row and that the row's value is zero.
    EXPECT_EQ(f.scalar("SELECT COUNT(*) || ':' || MAX(ID) FROM ID"), "1:0");
    for (const char* name : {"CRUJ_ID", "CRUJ2_ID", "CRUJ_GRAVA_MODIFICACAO", "CRUJ2_GRAVA_MODIFICACAO"})
        EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = '%1'").arg(name)), 1)
            << name;
}

// The inline Schema is run twice. The first run must apply every step that can apply, and the
// second must leave the catalogue, the markers and the data row exactly as they were.
TEST(SchemaUpgrade, appliesEachStepOnceAndASecondRunChangesNothing)
{
    UpgradeFixture f;
    auto status = f.upgrade(Schema);
    ASSERT_OK(status);

    // Index names and field names are looked up in upper case, whatever the file writes.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_CLIENTE_RAZAO'"), 1);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'CLIENTE' AND RDB$FIELD_NAME = 'UF'"), 1);
    // RAZAO is created as VARCHAR(10). A length of 60, read through the field's source domain in
    // RDB$FIELDS, shows that modification 1 of CLIENTE ran.
    EXPECT_EQ(f.count("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON "
                      "F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = 'CLIENTE' AND "
                      "RF.RDB$FIELD_NAME = 'RAZAO'"), 60);
    // Only the modification of an existing field is recorded; the other is tried again next time.
    EXPECT_EQ(f.scalar("SELECT LIST(NOME_TABELA || ID_MODIFICACAO) FROM GRAVA_MODIFICACAO"), "Cliente1");
    // SEM_TABELA has alterations but no entry under tabelas. Its new field must be skipped without
    // creating the table and without failing the run.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'SEM_TABELA'"), 0);
    // The procedures were generated after the fields were added.
    f.exec("INSERT INTO CLIENTE (COD_CLI, RAZAO, UF) VALUES (1, 'Farmácia Central', 'SP')");
    // CRUJ_CLIENTE receives NULL for RAZAO and 'RJ' for UF. The next check shows RAZAO kept and UF
    // replaced, and this only works if the procedure was generated with the UF column added
    // earlier in the same run.
    EXPECT_EQ(f.scalar("SELECT RET_CRUJ FROM CRUJ_CLIENTE(1, 1, NULL, 'RJ')"), "2");
    EXPECT_EQ(f.scalar("SELECT RAZAO || '/' || UF FROM CLIENTE"), "Farmácia Central/RJ");
    // SP_GET_CLIENTES comes from the procedures section and reads back the row inserted above.
    // This shows it compiled against the widened RAZAO.
    EXPECT_EQ(f.scalar("SELECT RAZAO FROM SP_GET_CLIENTES"), "Farmácia Central");

    // The snapshot is taken after the data row exists. The comparison below therefore covers only
    // schema objects and markers, and the row itself is checked separately afterwards.
    const Metadata before = metadata(f);
    status = f.upgrade(Schema);
    ASSERT_OK(status);
    EXPECT_EQ(metadata(f), before);
    EXPECT_EQ(f.scalar("SELECT RAZAO || '/' || UF FROM CLIENTE"), "Farmácia Central/RJ");
}

// The second argument to upgrade is a stop check. When it returns true the run ends with an OK
// status before the next section or table, and whatever finished before stays committed.
TEST(SchemaUpgrade, aStopBetweenTwoTablesKeepsTheFirstWholeAndTheNextRunMakesTheRest)
{
    UpgradeFixture f;
    // Asked before each section and each table: the fourth question comes before CLIENTE.
    int asked = 0;
    // ++asked >= 4 answers false on calls one to three and true from the fourth on. The run
    // therefore stops after GRAVA_MODIFICACAO is created and before CLIENTE.
    ASSERT_OK(f.upgrade(Schema, [&asked] { return ++asked >= 4; }));
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'GRAVA_MODIFICACAO'"), 1);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CLIENTE'"), 0);
    // Procedures come after the tables, so the stop before CLIENTE leaves none at all.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$SYSTEM_FLAG = 0"), 0);

    // Without a stop callback, the next run creates CLIENTE, applies its alterations and compiles
    // the procedure. Modification 1 is recorded once, as in an uninterrupted run.
    ASSERT_OK(f.upgrade(Schema));
    f.exec("INSERT INTO CLIENTE (COD_CLI, RAZAO, UF) VALUES (1, 'Farmácia Central', 'SP')");
    EXPECT_EQ(f.scalar("SELECT RAZAO FROM SP_GET_CLIENTES"), "Farmácia Central");
    EXPECT_EQ(f.scalar("SELECT LIST(NOME_TABELA || ID_MODIFICACAO) FROM GRAVA_MODIFICACAO"), "Cliente1");
}

// Each case is a document that fails at a known step. The status must be an error whose text
// starts with the expected prefix, and table A, created before the fault, must still exist.
TEST(SchemaUpgrade, reportsTheFirstFaultAndKeepsWhatWasApplied)
{
    // message is only the start of the error. In the two failing-statement cases the engine's own
    // text follows the colon, and the test does not pin that text down.
    const struct { const char* name; QByteArray schema; const char* message; } cases[] = {
        {"table element without attributes",
         "<r><banco><sql name='SB1'/></banco><tabelas><A name='A'><sql>CREATE TABLE A (K INTEGER)</sql></A><B/></tabelas></r>",
         "Erro criando Tabelas(): Elemento <B> sem atributos"},
        {"failing procedure statement",
         "<r><banco><sql name='SB1'/></banco><tabelas><A name='A'><sql>CREATE TABLE A (K INTEGER)</sql></A></tabelas>"
         "<procedures><P name='sp_x'><sql>CREATE OR ALTER PROCEDURE SP_X AS BEGIN SELECT 1 FROM NADA; END^</sql></P></procedures></r>",
         "Erro criando Procedures(SP_X): "},
        {"failing modification",
         "<r><banco><sql name='SB1'/></banco><tabelas><A name='A'><sql>CREATE TABLE A (K INTEGER)</sql></A>"
         "<G name='GRAVA_MODIFICACAO'><sql>CREATE TABLE GRAVA_MODIFICACAO (NOME_TABELA VARCHAR(63), ID_MODIFICACAO INTEGER)</sql></G>"
         "</tabelas><alteracoes><A name='a'><modificacoes><campo name='k' id='3'><sql>ALTER TABLE A ALTER K TYPE DATE</sql></campo>"
         "</modificacoes></A></alteracoes></r>",
         "Erro criando Alterações(A): "},
    };
    for (const auto& c : cases) {
        UpgradeFixture f;
        const auto status = f.upgrade(c.schema);
        ASSERT_FALSE(status.ok()) << c.name;
        // The expected prefixes contain accented letters, so they are converted from UTF-8 before
        // comparison.
        EXPECT_TRUE(status.error().startsWith(QString::fromUtf8(c.message))) << c.name << ": " << status.error().toStdString();
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'A'"), 1) << c.name;
        // Only the third case creates GRAVA_MODIFICACAO. There the failed modification must leave
        // no record, so it will be tried again.
        if (f.count("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'GRAVA_MODIFICACAO'") == 1) {
            EXPECT_EQ(f.count("SELECT COUNT(*) FROM GRAVA_MODIFICACAO"), 0) << c.name;
        }
    }
}

TEST(SchemaUpgrade, aStatementThatDoesNotParseIsPassedOverWithOneLogLineAndTheNextEntryApplied)
{
    // Each kind of entry whose statement is tested before it runs, broken by an unclosed quote,
    // followed by an entry of the same kind that is fine.
    const QByteArray head = "<r><banco><sql name='SB1'/></banco><tabelas>"
                            "<G name='GRAVA_MODIFICACAO'><sql>CREATE TABLE GRAVA_MODIFICACAO (NOME_TABELA VARCHAR(63), "
                            "ID_MODIFICACAO INTEGER)</sql></G><A name='A'><sql>CREATE TABLE A (K INTEGER NOT NULL PRIMARY KEY, "
                            "V VARCHAR(2))</sql></A>";
    // applied counts 1 only when the entry after the broken one was applied. entry is the section
    // and name that the log line must mention for the broken entry.
    const struct { const char* name; QByteArray tail; const char* applied; const char* entry; } cases[] = {
        {"table", "<B name='b'><sql>CREATE TABLE B (K VARCHAR(2) DEFAULT 'x)</sql></B>"
                  "<C name='c'><sql>CREATE TABLE C (K INTEGER)</sql></C></tabelas></r>",
         "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'C'", "Tabelas(B)"},
        {"field", "</tabelas><alteracoes><A name='A'><cria_campos><F name='X'><sql>ALTER TABLE A ADD X VARCHAR(2) DEFAULT 'x</sql></F>"
                  "<F name='Y'><sql>ALTER TABLE A ADD Y INTEGER</sql></F></cria_campos></A></alteracoes></r>",
         "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'A' AND RDB$FIELD_NAME = 'Y'", "Alterações(A)"},
        {"modification", "</tabelas><alteracoes><A name='A'><modificacoes>"
                         "<campo name='V' id='1'><sql>ALTER TABLE A ALTER V TYPE VARCHAR(9) /* sem fim</sql></campo>"
                         "<campo name='V' id='2'><sql>ALTER TABLE A ALTER V TYPE VARCHAR(20)</sql></campo>"
                         "</modificacoes></A></alteracoes></r>",
         "SELECT COUNT(*) FROM GRAVA_MODIFICACAO WHERE ID_MODIFICACAO = 2", "Alterações(A)"},
        {"procedure", "</tabelas><procedures><P name='SP_P'><sql>CREATE OR ALTER PROCEDURE SP_P AS BEGIN "
                      "EXIT; END^ SELECT 'x FROM RDB$DATABASE^</sql></P><Q name='SP_Q'><sql>CREATE OR ALTER PROCEDURE SP_Q AS "
                      "BEGIN EXIT; END^</sql></Q></procedures></r>",
         "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'SP_Q'", "Procedures(SP_P)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpgradeFixture f;
        // Captures the "tessora.schema" log category for this iteration only. The passed-over
        // statement must produce exactly one message.
        testing_support::LogCapture log("tessora.schema");
        // The run still succeeds even though one statement in each case cannot be parsed.
        ASSERT_OK(f.upgrade(head + c.tail));
        EXPECT_EQ(f.count(QString::fromUtf8(c.applied)), 1);
        ASSERT_EQ(log.messages().size(), 1) << log.messages().join(u'\n').toStdString();
        EXPECT_TRUE(log.messages()[0].contains(QString::fromUtf8(c.entry))) << log.messages()[0].toStdString();
        // The passed-over modification is not recorded: it was never applied.
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM GRAVA_MODIFICACAO WHERE ID_MODIFICACAO = 1"), 0);
    }
}

// The name '../SB1' would place the file one level above DB, in the program folder itself.
// Creation must fail with the database prefix, and no SB1.gdb may appear there.
TEST(SchemaUpgrade, databaseNameStaysInsideTheDatabaseFolder)
{
    UpgradeFixture f(UpgradeFixture::Empty);
    const auto status = f.upgrade("<r><banco><sql name='../SB1'/></banco></r>");
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().startsWith("Erro criando Banco de dados: ")) << status.error().toStdString();
    EXPECT_FALSE(f.folder().exists("SB1.gdb"));
}

TEST(SchemaUpgrade, unreadableSchemaFileLeavesTheDatabaseAlone)
{
    UpgradeFixture f;
    ASSERT_TRUE(f.upgrade(Schema).ok());
    // A truncated document: the upgrade must report the file as invalid before it touches the
    // database.
    const auto status = f.upgrade("<tessora><tabelas>");
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().contains("inválido")) << status.error().toStdString();
    // The query only returns 0 if it runs at all, which shows the fixture is still attached to the
    // database from the first run.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM CLIENTE"), 0); // still connected to the same database
}
