#include "SchemaTestSupport.h"

#include "platform/os/Money.h"
#include "support/Assertions.h"

#include <gtest/gtest.h>

using platform::db::Statement;
using platform::os::Money;
using schema_test::UpgradeFixture;

namespace {

// A table with every kind of column Firebird 3 accepts, keyed by an integer and a UTF8 text.
const QByteArray AllTypes = R"(<tessora><banco><sql name="SB1"/></banco><tabelas>
  <TIPOS name="TIPOS"><sql>CREATE TABLE TIPOS (
      K1 INTEGER NOT NULL, K2 VARCHAR(3) CHARACTER SET UTF8 NOT NULL,
      S SMALLINT, BI BIGINT, N NUMERIC(15,2), DC DECIMAL(9,3), F FLOAT, D DOUBLE PRECISION,
      CH CHAR(2), V VARCHAR(40), U VARCHAR(5) CHARACTER SET UTF8,
      DT DATE, TM TIME, TS TIMESTAMP, BO BOOLEAN,
      BT BLOB SUB_TYPE TEXT, BB BLOB SUB_TYPE BINARY,
      DOBRO COMPUTED BY (K1 * 2),
      CONSTRAINT PK_TIPOS PRIMARY KEY (K1, K2))</sql></TIPOS>
  <SEM_CHAVE name="SEM_CHAVE"><sql>CREATE TABLE SEM_CHAVE (A INTEGER)</sql></SEM_CHAVE>
</tabelas></tessora>)";

const QString Columns = QStringLiteral(":K1,:K2,:S,:BI,:N,:DC,:F,:D,:CH,:V,:U,:DT,:TM,:TS,:BO,:BT,:BB");

QString call(UpgradeFixture& f, const QString& procedure, int crujdel, const QList<std::pair<QString, platform::db::Value>>& values)
{
    Statement statement(f.db(), f.sessao(),
                        QStringLiteral("SELECT RET_CRUJ FROM %1(:CRUJDEL,%2)").arg(procedure, Columns));
    statement.params().clear();
    statement.param(QStringLiteral("CRUJDEL")).setInteger(crujdel);
    for (const auto& [name, value] : values)
        statement.param(name).setValue(value);
    statement.execute();
    const QString result = statement.eof() ? QStringLiteral("no row")
                           : statement.field(0).isNull() ? QStringLiteral("null")
                                                         : statement.field(0).asString();
    statement.close();
    f.sessao().commitRetaining();
    return result;
}

} // namespace

TEST(CrujGenerator, upsertsInsertsAndDeletesRowsOfEveryColumnType)
{
    UpgradeFixture f;
    const auto status = f.upgrade(AllTypes);
    ASSERT_OK(status);

    const QList<std::pair<QString, platform::db::Value>> row = {
        {"K1", std::int64_t(7)}, {"K2", QStringLiteral("日本")}, {"S", std::int64_t(3)},
        {"BI", std::int64_t(9007199254740993)}, {"N", platform::os::Decimal::fromMoney(Money::fromUnits(199900))}, {"DC", platform::os::Decimal::fromMoney(Money::fromUnits(12345))},
        {"F", 1.5}, {"D", 0.1}, {"CH", QStringLiteral("SP")}, {"V", QStringLiteral("Farmácia")},
        {"U", QStringLiteral("ação€")}, {"DT", QDate(2026, 12, 16)}, {"TM", QTime(13, 45, 10)},
        {"TS", QDateTime(QDate(2026, 12, 16), QTime(13, 45, 10))}, {"BO", true},
        {"BT", QStringLiteral("texto longo")}, {"BB", QByteArray("\x00\x01\xff", 3)}};
    const auto key = [](int k1) {
        return QList<std::pair<QString, platform::db::Value>>{{"K1", std::int64_t(k1)}, {"K2", QStringLiteral("日本")}};
    };

    EXPECT_EQ(call(f, "CRUJ_TIPOS", 1, row), "1");   // inserted
    EXPECT_EQ(f.scalar("SELECT K2 || '|' || BI || '|' || N || '|' || DC || '|' || D || '|' || CH || '|' || V || '|' || U "
                       "|| '|' || DT || '|' || TM || '|' || BO || '|' || BT || '|' || OCTET_LENGTH(BB) || '|' || DOBRO FROM TIPOS"),
              QStringLiteral("日本|9007199254740993|19.99|1.235|0.1000000000000000|SP|Farmácia|ação€|2026-12-16|13:45:10.0000|TRUE|texto longo|3|14"));

    auto change = key(7);
    change.append({"V", QStringLiteral("Drogaria")});
    EXPECT_EQ(call(f, "CRUJ_TIPOS", 1, change), "2"); // updated; parameters left null keep their values
    EXPECT_EQ(f.scalar("SELECT V || '|' || U || '|' || N FROM TIPOS"), QStringLiteral("Drogaria|ação€|19.99"));

    EXPECT_EQ(call(f, "CRUJ_TIPOS", 0, key(7)), "2");  // deleted
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TIPOS"), 0);
    EXPECT_EQ(call(f, "CRUJ_TIPOS", 0, key(7)), "null"); // nothing to delete

    EXPECT_EQ(call(f, "CRUJ2_TIPOS", 1, key(8)), "1");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TIPOS WHERE K1 = 8"), 1);

    // A table without a primary key gets no procedure and is no error.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME LIKE 'CRUJ%SEM_CHAVE'"), 0);
}

TEST(CrujGenerator, eachTableKeepsItsOwnUpdateRestriction)
{
    const QByteArray schema = R"(<tessora><banco><sql name="SB1"/></banco>
      <tabelas>
        <A name="A"><restricaoupd>LOCAL &lt;&gt; 'S'</restricaoupd>
          <sql>CREATE TABLE A (K INTEGER NOT NULL PRIMARY KEY, LOCAL CHAR(1))</sql></A>
        <B name="B"><sql>CREATE TABLE B (K INTEGER NOT NULL PRIMARY KEY, LOCAL CHAR(1))</sql></B>
      </tabelas>
      <alteracoes><A name="A"><sql/></A></alteracoes>
    </tessora>)";
    UpgradeFixture f;
    const auto status = f.upgrade(schema);
    ASSERT_OK(status);

    f.exec("INSERT INTO A (K, LOCAL) VALUES (1, 'S')");
    f.exec("INSERT INTO A (K, LOCAL) VALUES (2, 'N')");
    f.exec("INSERT INTO B (K, LOCAL) VALUES (1, 'S')");
    // The restriction of A survives the regeneration by the alterations and does not spill over to B.
    EXPECT_EQ(f.scalar("SELECT RET_CRUJ FROM CRUJ_A(0, 1, NULL)"), "");
    EXPECT_EQ(f.scalar("SELECT RET_CRUJ FROM CRUJ_A(0, 2, NULL)"), "2");
    EXPECT_EQ(f.scalar("SELECT LIST(K) FROM A"), "1");
    EXPECT_EQ(f.scalar("SELECT RET_CRUJ FROM CRUJ_B(0, 1, NULL)"), "2");
}

TEST(CrujGenerator, programasRefreshesOnlyItsFileColumnsOnLocallyEditedRows)
{
    const QByteArray schema = R"(<tessora><banco><sql name="SB1"/></banco><tabelas>
        <PROGRAMAS name="PROGRAMAS"><sql>CREATE TABLE PROGRAMAS (CODIGO INTEGER NOT NULL PRIMARY KEY,
          NOME VARCHAR(40), DLLFUNC VARCHAR(60), ARQRETORNADO VARCHAR(100), LOCAL CHAR(1))</sql></PROGRAMAS>
      </tabelas></tessora>)";
    UpgradeFixture f;
    const auto status = f.upgrade(schema);
    ASSERT_OK(status);
    f.exec("INSERT INTO PROGRAMAS VALUES (1, 'Meu nome', 'f1', 'r1', 'S')");
    f.exec("INSERT INTO PROGRAMAS VALUES (2, 'Nome', 'f1', 'r1', NULL)");

    EXPECT_EQ(f.scalar("SELECT RET_CRUJ FROM CRUJ_PROGRAMAS(1, 1, 'Servidor', 'f2', 'r2', NULL)"), "2");
    EXPECT_EQ(f.scalar("SELECT RET_CRUJ FROM CRUJ_PROGRAMAS(1, 2, 'Servidor', 'f2', 'r2', NULL)"), "2");
    EXPECT_EQ(f.scalar("SELECT RET_CRUJ FROM CRUJ_PROGRAMAS(1, 3, 'Novo', 'f3', 'r3', NULL)"), "1");
    EXPECT_EQ(f.scalar("SELECT LIST(CODIGO || ':' || NOME || ':' || DLLFUNC || ':' || ARQRETORNADO, ' ') FROM "
                       "(SELECT * FROM PROGRAMAS ORDER BY CODIGO)"),
              "1:Meu nome:f2:r2 2:Servidor:f2:r2 3:Novo:f3:r3");
}
