/*
 * Runs schema upgrades that generate CRUJ_ and CRUJ2_ procedures for every table with a primary
 * key. Each takes a CRUJDEL flag followed by the table's columns and returns RET_CRUJ. The tests
 * call these procedures and read the table to see what was written: 1 on insert, 2 on update or
 * delete, null when nothing was deleted. Further tests check a table's own update restriction and
 * the PROGRAMAS rule. They also check that regeneration touches only tables whose columns changed,
 * judged by the domains the engine gave the procedure parameters.
 */
#include "SchemaTestSupport.h"

#include "core/schema/CrujGenerator.h"

#include "platform/os/Money.h"
#include "support/Assertions.h"

#include <gtest/gtest.h>

#include <QFile>

using core::CrujMode;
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

// Follows the column order of TIPOS without the computed DOBRO, which takes no parameter.
const QString Columns = QStringLiteral(":K1,:K2,:S,:BI,:N,:DC,:F,:D,:CH,:V,:U,:DT,:TM,:TS,:BO,:BT,:BB");

// Calls one generated procedure with only the listed values bound, leaving every other parameter
// null. Returns the text of RET_CRUJ, "null" or "no row", so each outcome compares as a plain
// string.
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
    // Commits each call's work while keeping the transaction open for the next statement.
    f.sessao().commitRetaining();
    return result;
}

} // namespace

TEST(CrujGenerator, upsertsInsertsAndDeletesRowsOfEveryColumnType)
{
    UpgradeFixture f;
    const auto status = f.upgrade(AllTypes);
    ASSERT_OK(status);

    // BI is 2^53 + 1, which a double cannot hold, so it must travel as an integer. Money units are
    // ten-thousandths: 199900 is 19.99, and 12345 is 1.2345, which DECIMAL(9,3) stores rounded as
    // 1.235.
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
    // Reads every written column back in one string. DOBRO is K1 * 2 = 14, and the binary blob
    // keeps its zero byte, giving length 3.
    EXPECT_EQ(f.scalar("SELECT K2 || '|' || BI || '|' || N || '|' || DC || '|' || D || '|' || CH || '|' || V || '|' || U "
                       "|| '|' || DT || '|' || TM || '|' || BO || '|' || BT || '|' || OCTET_LENGTH(BB) || '|' || DOBRO FROM TIPOS"),
              QStringLiteral("日本|9007199254740993|19.99|1.235|0.1000000000000000|SP|Farmácia|ação€|2026-12-16|13:45:10.0000|TRUE|texto longo|3|14"));

    auto change = key(7);
    change.append({"V", QStringLiteral("Drogaria")});
    EXPECT_EQ(call(f, "CRUJ_TIPOS", 1, change), "2"); // updated; parameters left null keep their values
    EXPECT_EQ(f.scalar("SELECT V || '|' || U || '|' || N FROM TIPOS"), QStringLiteral("Drogaria|ação€|19.99"));

    // Deleting needs only the key. A second delete of the same key finds no row, and RET_CRUJ is
    // null.
    EXPECT_EQ(call(f, "CRUJ_TIPOS", 0, key(7)), "2");  // deleted
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TIPOS"), 0);
    EXPECT_EQ(call(f, "CRUJ_TIPOS", 0, key(7)), "null"); // nothing to delete

    // CRUJ2_ inserts as well, returning 1, with every column but the key null.
    EXPECT_EQ(call(f, "CRUJ2_TIPOS", 1, key(8)), "1");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TIPOS WHERE K1 = 8"), 1);

    // A table without a primary key gets no procedure and is no error.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME LIKE 'CRUJ%SEM_CHAVE'"), 0);
}

TEST(CrujGenerator, eachTableKeepsItsOwnUpdateRestriction)
{
    // The restriction on A is raw SQL, escaped for XML as LOCAL <> 'S'. The alteracoes entry makes
    // A go through generation a second time.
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
    // The row with LOCAL 'N' passes the restriction and is deleted, so only K = 1 remains.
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

    // Row 1 is marked LOCAL 'S', so its NOME stays while DLLFUNC and ARQRETORNADO take the new
    // values. Row 2 is overwritten in full, and row 3 is inserted.
    EXPECT_EQ(f.scalar("SELECT RET_CRUJ FROM CRUJ_PROGRAMAS(1, 1, 'Servidor', 'f2', 'r2', NULL)"), "2");
    EXPECT_EQ(f.scalar("SELECT RET_CRUJ FROM CRUJ_PROGRAMAS(1, 2, 'Servidor', 'f2', 'r2', NULL)"), "2");
    EXPECT_EQ(f.scalar("SELECT RET_CRUJ FROM CRUJ_PROGRAMAS(1, 3, 'Novo', 'f3', 'r3', NULL)"), "1");
    EXPECT_EQ(f.scalar("SELECT LIST(CODIGO || ':' || NOME || ':' || DLLFUNC || ':' || ARQRETORNADO, ' ') FROM "
                       "(SELECT * FROM PROGRAMAS ORDER BY CODIGO)"),
              "1:Meu nome:f2:r2 2:Servidor:f2:r2 3:Novo:f3:r3");
}

namespace {

QByteArray shippedSchema()
{
    QFile file(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/db.XML"));
    // An unreadable file gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each generated procedure's parameters with the domains the engine made for them: creating or
// altering a procedure makes new ones, so an unchanged list means the procedure was left alone.
QString generatedParameters(UpgradeFixture& f, const QString& procedurePrefix = QStringLiteral("CRUJ"))
{
    // Ordered by procedure, parameter type and position, so two lists compare line by line.
    // STARTING WITH "CRUJ" also takes in every CRUJ2_ procedure.
    Statement query(f.db(), f.sessao(),
                    QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME) || '.' || TRIM(RDB$PARAMETER_NAME) || '=' || "
                                   "TRIM(RDB$FIELD_SOURCE) FROM RDB$PROCEDURE_PARAMETERS "
                                   "WHERE RDB$PROCEDURE_NAME STARTING WITH :PREFIXO "
                                   "ORDER BY RDB$PROCEDURE_NAME, RDB$PARAMETER_TYPE, RDB$PARAMETER_NUMBER"));
    query.param(QStringLiteral("PREFIXO")).setString(procedurePrefix);
    QStringList lines;
    for (query.execute(); !query.eof(); query.next())
        lines.append(query.field(0).asString());
    return lines.join(u'\n');
}

} // namespace

TEST(CrujGenerator, aSecondStartOnTheShippedSchemaLeavesEveryGeneratedProcedureAlone)
{
    UpgradeFixture f(UpgradeFixture::Empty);
    ASSERT_OK(f.upgrade(shippedSchema()));
    // The shipped schema must yield many generated procedures, so the later equality checks are
    // not met by an empty set.
    const int procedures = f.count("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME STARTING WITH 'CRUJ'");
    EXPECT_GE(procedures, 90);
    const QString before = generatedParameters(f);
    // The difference between transaction numbers before and after bounds how many transactions the
    // second upgrade began.
    const QString transactionBefore = f.scalar("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE");

    ASSERT_OK(f.upgrade(shippedSchema()));
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME STARTING WITH 'CRUJ'"), procedures);
    EXPECT_EQ(generatedParameters(f), before);
    // Nothing written, so no commit of the generated procedures either (each made a new transaction).
    EXPECT_LT(f.scalar("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE").toLongLong() - transactionBefore.toLongLong(),
              procedures);
}

TEST(CrujGenerator, aTableWhoseColumnsChangedGetsItsProceduresAgainAndNoOtherTableDoes)
{
    const QByteArray schema = R"(<tessora><banco><sql name="SB1"/></banco><tabelas>
        <A name="A"><sql>CREATE TABLE A (K INTEGER NOT NULL PRIMARY KEY, V VARCHAR(4), N NUMERIC(9,2))</sql></A>
        <B name="B"><sql>CREATE TABLE B (K INTEGER NOT NULL PRIMARY KEY, V VARCHAR(4))</sql></B>
      </tabelas></tessora>)";
    struct Case
    {
        const char* change;
        const char* call; // a call that only the regenerated CRUJ_A accepts
        const char* row;
        const char* stored;
    };
    // Each change makes the old CRUJ_A reject its call. A new column adds a parameter, and a
    // longer VARCHAR accepts 'abcdefgh'. NUMERIC(15,2) holds 12345678901.25, past the nine digits
    // of NUMERIC(9,2). Scale 4 keeps 1.2345 where scale 2 would keep 1.23.
    const Case cases[] = {
        {"ALTER TABLE A ADD X INTEGER", "SELECT RET_CRUJ FROM CRUJ_A(1, 1, 'abcd', 1.5, 7)", "SELECT V || '|' || N || '|' || X FROM A", "abcd|1.50|7"},
        {"ALTER TABLE A ALTER V TYPE VARCHAR(8)", "SELECT RET_CRUJ FROM CRUJ_A(1, 1, 'abcdefgh', 1.5)", "SELECT V || '|' || N FROM A", "abcdefgh|1.50"},
        {"ALTER TABLE A ALTER N TYPE NUMERIC(15,2)", "SELECT RET_CRUJ FROM CRUJ_A(1, 1, 'abcd', 12345678901.25)", "SELECT V || '|' || N FROM A", "abcd|12345678901.25"},
        {"ALTER TABLE A ALTER N TYPE NUMERIC(15,4)", "SELECT RET_CRUJ FROM CRUJ_A(1, 1, 'abcd', 1.2345)", "SELECT V || '|' || N FROM A", "abcd|1.2345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        UpgradeFixture f;
        ASSERT_OK(f.upgrade(schema));
        const QString a = generatedParameters(f, QStringLiteral("CRUJ_A"));
        const QString a2 = generatedParameters(f, QStringLiteral("CRUJ2_A"));
        // B's two procedures are joined into one string, since only their sameness matters.
        const QString b = generatedParameters(f, QStringLiteral("CRUJ_B")) + generatedParameters(f, QStringLiteral("CRUJ2_B"));

        f.exec(QString::fromLatin1(c.change));
        ASSERT_OK(f.upgrade(schema));
        EXPECT_NE(generatedParameters(f, QStringLiteral("CRUJ_A")), a);
        EXPECT_NE(generatedParameters(f, QStringLiteral("CRUJ2_A")), a2);
        EXPECT_EQ(generatedParameters(f, QStringLiteral("CRUJ_B")) + generatedParameters(f, QStringLiteral("CRUJ2_B")), b);
        EXPECT_EQ(f.scalar(QString::fromUtf8(c.call)), "1");
        EXPECT_EQ(f.scalar(QString::fromLatin1(c.row)), QString::fromUtf8(c.stored));
    }
}

// The catalogue is read for many tables at once: each table must still be described and checked
// by its own rows, also next to a table whose name starts with its own, and a single table's
// generation must decide as the whole pass decides.
TEST(CrujGenerator, tablesWhoseNamesStartAlikeAreEachCheckedAgainstTheirOwnColumns)
{
    const QByteArray schema = R"(<tessora><banco><sql name="SB1"/></banco><tabelas>
        <A name="A"><sql>CREATE TABLE A (K INTEGER NOT NULL PRIMARY KEY, V VARCHAR(4))</sql></A>
        <AB name="AB"><sql>CREATE TABLE AB (K INTEGER NOT NULL, W VARCHAR(9), X INTEGER, PRIMARY KEY (W, K))</sql></AB>
      </tabelas></tessora>)";
    UpgradeFixture f;
    ASSERT_OK(f.upgrade(schema));
    EXPECT_EQ(f.scalar("SELECT RET_CRUJ FROM CRUJ_A(1, 1, 'abcd')"), "1");
    // AB's primary key is (W, K), but its arguments follow column order K, W, X: 'abcdefghi' fills
    // the nine characters of W.
    EXPECT_EQ(f.scalar("SELECT RET_CRUJ FROM CRUJ2_AB(1, 1, 'abcdefghi', 5)"), "1");
    const auto a = core::readCrujTable(f.db(), f.sessao(), QStringLiteral("A"));
    const auto ab = core::readCrujTable(f.db(), f.sessao(), QStringLiteral("AB"));
    ASSERT_TRUE(a && ab);
    // Keys come in primary key order. AB's columns do not leak into A, nor A's into AB, despite
    // the shared name prefix.
    EXPECT_EQ(a->keys, QStringList{QStringLiteral("K")});
    EXPECT_EQ(a->columns.size(), 2);
    EXPECT_EQ(ab->keys, (QStringList{QStringLiteral("W"), QStringLiteral("K")}));
    EXPECT_EQ(ab->columns.size(), 3);
    // A table that does not exist gives an empty result.
    EXPECT_FALSE(core::readCrujTable(f.db(), f.sessao(), QStringLiteral("ABC")));

    const QString before = generatedParameters(f);
    // Single-table generation after the upgrade pass must find nothing to do, for both procedure
    // kinds.
    for (CrujMode mode : {CrujMode::Upsert, CrujMode::Insert})
        for (const char* table : {"A", "AB"})
            EXPECT_EQ(core::generateCrujProcedure(f.db(), f.sessao(), QLatin1String(table), {}, mode), core::CrujOutcome::Unchanged)
                << table;
    EXPECT_EQ(generatedParameters(f), before);

    // A column added to AB changes AB's procedures only, in the pass and table by table.
    f.exec("ALTER TABLE AB ADD Y INTEGER");
    // The first call regenerates AB and reports it, and a second call finds AB already current.
    EXPECT_EQ(core::generateCrujProcedure(f.db(), f.sessao(), QStringLiteral("AB"), {}, CrujMode::Upsert), core::CrujOutcome::Generated);
    EXPECT_EQ(core::generateCrujProcedure(f.db(), f.sessao(), QStringLiteral("AB"), {}, CrujMode::Upsert), core::CrujOutcome::Unchanged);
    EXPECT_EQ(core::generateCrujProcedure(f.db(), f.sessao(), QStringLiteral("A"), {}, CrujMode::Upsert), core::CrujOutcome::Unchanged);
    ASSERT_OK(f.upgrade(schema));
    const QString after = generatedParameters(f);
    // Keeps the lines of one procedure. The trailing dot stops "CRUJ_A" from matching "CRUJ_AB".
    const auto of = [](const QString& parameters, const char* procedure) {
        return parameters.split(u'\n').filter(QLatin1String(procedure) + u'.').join(u'\n');
    };
    for (const char* procedure : {"CRUJ_A", "CRUJ2_A"})
        EXPECT_EQ(of(after, procedure), of(before, procedure)) << procedure;
    for (const char* procedure : {"CRUJ_AB", "CRUJ2_AB"})
        EXPECT_NE(of(after, procedure), of(before, procedure)) << procedure;
    // Y now takes the last argument. CRUJ2_AB inserts key (2, 'b'), and CRUJ_AB then updates the
    // same row, returning 2.
    EXPECT_EQ(f.scalar("SELECT RET_CRUJ FROM CRUJ2_AB(1, 2, 'b', 5, 6)"), "1");
    EXPECT_EQ(f.scalar("SELECT RET_CRUJ FROM CRUJ_AB(1, 2, 'b', 7, 8)"), "2");
}
