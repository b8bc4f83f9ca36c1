/*
 * Runs schema upgrades on a database that already holds CLIENTE and two procedures depending on
 * CLIENTE.RAZAO, then changes that column through a modificacoes entry. A successful change is
 * recorded once in GRAVA_MODIFICACAO and the procedures keep working. A rename with new procedure
 * texts in the same file uses those texts. A rename that leaves procedures without their column is
 * reported, and a failing change records nothing.
 */
#include "SchemaTestSupport.h"
#include "support/Assertions.h"

#include <gtest/gtest.h>

using schema_test::UpgradeFixture;

namespace {

// GRAVA_MODIFICACAO keys each applied modification by table name and id. RAZAO starts as
// VARCHAR(10) so that widening and narrowing it can be tested.
const QByteArray Tables = R"(
  <banco><sql name="SB1"/></banco>
  <tabelas>
    <GRAVA_MODIFICACAO name="GRAVA_MODIFICACAO"><sql>CREATE TABLE GRAVA_MODIFICACAO (NOME_TABELA VARCHAR(63) NOT NULL,
      ID_MODIFICACAO INTEGER NOT NULL, PRIMARY KEY (NOME_TABELA, ID_MODIFICACAO))</sql></GRAVA_MODIFICACAO>
    <CLIENTE name="CLIENTE"><sql>CREATE TABLE CLIENTE (COD_CLI INTEGER NOT NULL PRIMARY KEY, RAZAO VARCHAR(10))</sql></CLIENTE>
  </tabelas>)";

// Two procedures that use CLIENTE.RAZAO: one in its body, one through a parameter type.
QByteArray procedures(const char* column)
{
    // The column name is spliced into three places: the select list, the TYPE OF COLUMN parameter
    // and the WHERE clause. Passing the new name after a rename yields matching texts.
    return QByteArray(R"(<procedures>
    <SP_GET_CLIENTES name="SP_GET_CLIENTES"><sql>
      CREATE OR ALTER PROCEDURE SP_GET_CLIENTES RETURNS (ID INTEGER, RAZAO VARCHAR(60)) AS
      BEGIN FOR SELECT COD_CLI, )") + column + R"( FROM CLIENTE INTO :ID, :RAZAO DO SUSPEND; END^
    </sql></SP_GET_CLIENTES>
    <SP_BUSCA name="SP_BUSCA"><sql>
      CREATE OR ALTER PROCEDURE SP_BUSCA (P_TEXTO TYPE OF COLUMN CLIENTE.)" + column + R"( = NULL) RETURNS (ID INTEGER) AS
      BEGIN FOR SELECT COD_CLI FROM CLIENTE WHERE )" + column + R"( STARTING WITH :P_TEXTO INTO :ID DO SUSPEND; END^
    </sql></SP_BUSCA>
  </procedures>)";
}

QByteArray schema(const QByteArray& alterations, const QByteArray& procedureSection)
{
    // Sections are laid out as database and tables, then alterations, then the optional procedures
    // section.
    return "<tessora>" + Tables + "<alteracoes>" + alterations + "</alteracoes>" + procedureSection + "</tessora>";
}

QByteArray modification(const char* statement)
{
    // The modification always has id 1, so a second upgrade with the same entry finds it already
    // recorded.
    return QByteArray("<CLIENTE name='CLIENTE'><modificacoes><campo name='RAZAO' id='1'><sql>") + statement
           + "</sql></campo></modificacoes><sql/></CLIENTE>";
}

// A database with the first version of the schema and one customer.
void prepare(UpgradeFixture& f)
{
    // The first upgrade has no alterations and defines both procedures over RAZAO.
    const auto status = f.upgrade(schema({}, procedures("RAZAO")));
    ASSERT_OK(status);
    f.exec("INSERT INTO CLIENTE VALUES (1, 'Central')");
}

} // namespace

TEST(FieldModification, typeChangeUnderDependentProceduresKeepsThemWorking)
{
    UpgradeFixture f;
    prepare(f);
    // The second file has no procedures section, so keeping the procedures working depends on the
    // upgrade itself.
    const auto status = f.upgrade(schema(modification("ALTER TABLE CLIENTE ALTER RAZAO TYPE VARCHAR(60)"), {}));
    ASSERT_OK(status);
    // The declared character length is read from the system tables, and 60 proves the new type
    // took effect.
    EXPECT_EQ(f.count("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON "
                      "F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = 'CLIENTE' AND "
                      "RF.RDB$FIELD_NAME = 'RAZAO'"), 60);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM GRAVA_MODIFICACAO"), 1);
    // Both procedures have their bodies back, though the file did not define them again.
    EXPECT_EQ(f.scalar("SELECT RAZAO FROM SP_GET_CLIENTES"), "Central");
    EXPECT_EQ(f.scalar("SELECT ID FROM SP_BUSCA('Cen')"), "1");
    // This 37-character value would not fit the old VARCHAR(10).
    f.exec("UPDATE CLIENTE SET RAZAO = 'Distribuidora de Medicamentos Central'");
    // CRUJDEL 1 and key 2 take the upsert path. No row 2 exists, so the procedure inserts and
    // returns 1. The 41-character value shows that the regenerated CRUJ_CLIENTE takes the wider
    // parameter.
    EXPECT_EQ(f.scalar("SELECT RET_CRUJ FROM CRUJ_CLIENTE(1, 2, 'Drogaria e Farmácia São Jorge de Campinas')"), "1");
}

TEST(FieldModification, renameTakesTheProceduresTextsOfTheSameFile)
{
    UpgradeFixture f;
    prepare(f);
    const auto status = f.upgrade(schema(modification("ALTER TABLE CLIENTE ALTER RAZAO TO NOME"), procedures("NOME")));
    ASSERT_OK(status);
    EXPECT_EQ(f.scalar("SELECT NOME FROM CLIENTE"), "Central");
    EXPECT_EQ(f.scalar("SELECT RAZAO FROM SP_GET_CLIENTES"), "Central");
    EXPECT_EQ(f.scalar("SELECT ID FROM SP_BUSCA('Cen')"), "1");
    // Key 1 exists, so the row is updated and RET_CRUJ ends as 2.
    EXPECT_EQ(f.scalar("SELECT RET_CRUJ FROM CRUJ_CLIENTE(1, 1, 'Outro')"), "2"); // regenerated for NOME
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM GRAVA_MODIFICACAO"), 1);
}

TEST(FieldModification, procedureLeftWithoutItsColumnIsReported)
{
    UpgradeFixture f;
    prepare(f);
    // The rename comes without new procedure texts, so both procedures still refer to RAZAO.
    const auto status = f.upgrade(schema(modification("ALTER TABLE CLIENTE ALTER RAZAO TO NOME"), {}));
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().contains("SP_GET_CLIENTES")) << status.error().toStdString();
    EXPECT_TRUE(status.error().contains("SP_BUSCA")) << status.error().toStdString();
    // The change itself is done and recorded, and is not applied again.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM GRAVA_MODIFICACAO"), 1);
    // Another ALTER RAZAO TO NOME would fail because RAZAO is gone, so success means the recorded
    // change was skipped and only the procedures were redefined.
    EXPECT_TRUE(f.upgrade(schema(modification("ALTER TABLE CLIENTE ALTER RAZAO TO NOME"), procedures("NOME"))).ok());
}

TEST(FieldModification, failingChangeRecordsNothingAndRestoresTheProcedures)
{
    UpgradeFixture f;
    prepare(f);
    // Narrowing to VARCHAR(5) is below the current length of 10, and the database refuses it.
    const auto status = f.upgrade(schema(modification("ALTER TABLE CLIENTE ALTER RAZAO TYPE VARCHAR(5)"), {}));
    ASSERT_FALSE(status.ok());
    // The error starts with the table whose alterations failed.
    EXPECT_TRUE(status.error().startsWith(QString::fromUtf8("Erro criando Alterações(CLIENTE): "))) << status.error().toStdString();
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM GRAVA_MODIFICACAO"), 0);
    EXPECT_EQ(f.scalar("SELECT RAZAO FROM SP_GET_CLIENTES"), "Central");
    EXPECT_EQ(f.scalar("SELECT ID FROM SP_BUSCA('Cen')"), "1");
}
