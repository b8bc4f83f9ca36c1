/*
 * Tests Statement, which prepares one SQL text on a connection and transaction, binds named
 * parameters, executes, and exposes result fields by name or position. Fields convert to text,
 * numbers, money, decimals, dates, bytes and booleans. Each test builds its tables in the
 * fixture's temporary database. The cases cover WIN1252 text with its length and transliteration
 * errors, exact NUMERIC values as Money and as decimals of any scale, and NULL reads. They also
 * cover round trips of each type, timestamps read per row, engine error codes, repeated parameter
 * names, one prepared statement run many times, selectable and executable procedures, and
 * preparing again after the connection reopens.
 */
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

using platform::db::DbError;
using platform::db::Statement;
using platform::db::StatementType;
using platform::os::Money;
namespace gds = platform::db::gds;

namespace {

class StatementTest : public ::testing::Test
{
protected:
    testing_support::TempDatabase m_db;
};

TEST_F(StatementTest, AccentedTextFillsWin1252ColumnsToTheirFullLength)
{
    m_db.exec("CREATE TABLE T (C CHAR(5), V VARCHAR(5), B BLOB SUB_TYPE TEXT)");
    Statement insert(m_db.connection(), m_db.transaction(), "INSERT INTO T (C, V, B) VALUES (:C, :V, :B)");
    // Five accented letters fill VARCHAR(5) exactly, as each takes one byte in the column.
    const QString text = QStringLiteral("çãÁéõ");
    // Two letters in CHAR(5), which the engine pads with three blanks.
    insert.param("C").setString(QStringLiteral("çÁ"));
    insert.param("V").setString(text);
    // The blob gets ten accented letters, with no length limit to meet.
    insert.param("B").setString(text + text);
    insert.execute();
    EXPECT_EQ(insert.rowsAffected(), 1);

    Statement select(m_db.connection(), m_db.transaction(),
                     "SELECT C, V, B, OCTET_LENGTH(V) AS BYTES FROM T");
    select.execute();
    ASSERT_FALSE(select.eof());
    EXPECT_EQ(select.fieldByName("c").asString(), QStringLiteral("çÁ   ")); // CHAR keeps its blanks
    EXPECT_EQ(select.fieldByName("V").asString(), text);
    EXPECT_EQ(select.fieldByName("B").asString(), text + text);
    EXPECT_EQ(select.fieldByName("BYTES").asInteger(), 5); // stored as one byte a letter
    // next() returns false when it moves past the only row, and eof() then holds.
    EXPECT_FALSE(select.next());
    EXPECT_TRUE(select.eof());
}

TEST_F(StatementTest, TextLongerThanTheColumnIsATruncationError)
{
    m_db.exec("CREATE TABLE T (V VARCHAR(5))");
    Statement insert(m_db.connection(), m_db.transaction(), "INSERT INTO T (V) VALUES (:V)");
    // Six characters for VARCHAR(5), one too many.
    insert.param("V").setString(QStringLiteral("çãÁéõx"));
    try {
        insert.execute();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.hasGdsCode(gds::stringTruncation)) << e.message().toStdString();
        // The SQL code comes from the engine along with the GDS code.
        EXPECT_EQ(e.sqlCode(), -802);
    }
}

TEST_F(StatementTest, ACharacterWin1252LacksIsRefused)
{
    m_db.exec("CREATE TABLE T (V VARCHAR(5))");
    Statement insert(m_db.connection(), m_db.transaction(), "INSERT INTO T (V) VALUES (:V)");
    insert.param("V").setString(QStringLiteral("a\u03A9b")); // Greek omega
    try {
        insert.execute();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.hasGdsCode(gds::transliterationFailed)) << e.message().toStdString();
    }
    insert.param("V").setString(QStringLiteral("\u20AC 1,5")); // the euro sign is in WIN1252
    // No exception is expected here: the euro sign converts and fits.
    insert.execute();
}

TEST_F(StatementTest, MoneyRoundTripsExactlyThroughNumericColumns)
{
    m_db.exec("CREATE TABLE M (K INTEGER, A NUMERIC(18,4), B NUMERIC(15,2))");
    Statement insert(m_db.connection(), m_db.transaction(), "INSERT INTO M (K, A, B) VALUES (:K, :A, :B)");
    // Two-decimal values, negatives, zero and a ten-digit integer part, each written to both a
    // four-decimal and a two-decimal column.
    const char* values[] = {"0.29", "1.15", "4.35", "19.99", "-0.29", "-19.99", "0", "1234567890.12", "-0.01"};
    int k = 0;
    for (const char* v : values) {
        insert.param("K").setInteger(++k);
        insert.param("A").setMoney(*Money::parsePlain(QString::fromLatin1(v)));
        insert.param("B").setMoney(*Money::parsePlain(QString::fromLatin1(v)));
        insert.execute();
    }
    Statement select(m_db.connection(), m_db.transaction(),
                     "SELECT A, B, CAST(B AS VARCHAR(30)) AS B_TEXT FROM M ORDER BY K");
    // Rows come back in K order, the order the values were inserted.
    select.execute();
    for (const char* v : values) {
        ASSERT_FALSE(select.eof());
        const Money expected = *Money::parsePlain(QString::fromLatin1(v));
        EXPECT_EQ(select.fieldByName("A").asMoney(), expected) << v;
        EXPECT_EQ(select.fieldByName("B").asMoney(), expected) << v;
        EXPECT_EQ(select.fieldByName("B_TEXT").asString(), expected.toPlainString(2)) << v; // what the engine holds
        select.next();
    }
    EXPECT_TRUE(select.eof());

    Statement four(m_db.connection(), m_db.transaction(), "SELECT A, B FROM M WHERE K = 1");
    four.execute();
    // asString uses a decimal comma, and 0.29 in the four-decimal column reads as "0,29".
    EXPECT_EQ(four.fieldByName("A").asString(), QStringLiteral("0,29"));
    // units() counts ten-thousandths: 0.29 is 2900 units.
    EXPECT_EQ(four.fieldByName("A").asMoney().units(), 2900);
}

TEST_F(StatementTest, MoneyWithMoreDecimalsThanTheColumnRoundsHalfAwayFromZero)
{
    m_db.exec("CREATE TABLE M (B NUMERIC(15,2))");
    Statement insert(m_db.connection(), m_db.transaction(), "INSERT INTO M (B) VALUES (:B)");
    // Three decimals into a two-decimal column: 2.345 becomes 2.35, and -2.345 becomes -2.35, both
    // rounded away from zero.
    insert.param("B").setMoney(*Money::parsePlain(QStringLiteral("2.345")));
    insert.execute();
    insert.param("B").setMoney(*Money::parsePlain(QStringLiteral("-2.345")));
    insert.execute();
    // ORDER BY B puts the negative value first.
    Statement select(m_db.connection(), m_db.transaction(), "SELECT B FROM M ORDER BY B");
    select.execute();
    EXPECT_EQ(select.fieldByName("B").asMoney(), *Money::parsePlain(QStringLiteral("-2.35")));
    select.next();
    EXPECT_EQ(select.fieldByName("B").asMoney(), *Money::parsePlain(QStringLiteral("2.35")));
}

// A NUMERIC/DECIMAL value is the column's exact scaled integer, whatever its scale and size:
// nothing is cut to money's four decimals, nothing large fails the fetch.
TEST_F(StatementTest, NumericValuesKeepEveryDigitOfTheColumn)
{
    // S2 and S0 hold the signed 64-bit bounds scaled by their decimals, for example
    // 9223372036854775807 / 100 = 92233720368547758.07, and S18 has eighteen digits after the
    // point.
    m_db.exec("CREATE TABLE D (K INTEGER, S6 NUMERIC(18,6), S2 NUMERIC(18,2), S0 NUMERIC(18,0), S18 NUMERIC(18,18), S9 NUMERIC(9,3));"
              "INSERT INTO D VALUES (1, 1.234567, 92233720368547758.07, 9223372036854775807, 0.123456789012345678, 123456.789);"
              "INSERT INTO D VALUES (2, -0.000001, -92233720368547758.08, -9223372036854775808, -0.999999999999999999, -0.001);");
    Statement select(m_db.connection(), m_db.transaction(), "SELECT S6, S2, S0, S18, S9 FROM D ORDER BY K");
    select.execute();
    const QStringList first = {"1.234567", "92233720368547758.07", "9223372036854775807", "0.123456789012345678", "123456.789"};
    const QStringList second = {"-0.000001", "-92233720368547758.08", "-9223372036854775808", "-0.999999999999999999", "-0.001"};
    for (const QStringList& expected : {first, second}) {
        ASSERT_FALSE(select.eof());
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(select.field(i).asDecimal().toPlainString(), expected[i]);
        select.next();
    }
    select.close();
    // Closing and executing again returns to the first row.
    select.execute();
    EXPECT_EQ(select.field(0).asString(), QStringLiteral("1,234567"));
    // 1.234567 to four places is 1.2346, which is 12346 units.
    EXPECT_EQ(select.field(0).asMoney().units(), 12346); // money asks for four places: rounded
    EXPECT_THROW(select.field(1).asMoney(), DbError);   // beyond money's range: said, not wrapped
    select.close();

    // Written back as read, through the same columns: not one digit changes.
    Statement copy(m_db.connection(), m_db.transaction(), "INSERT INTO D (K, S6, S2, S0, S18, S9) VALUES (:K, :S6, :S2, :S0, :S18, :S9)");
    Statement source(m_db.connection(), m_db.transaction(), "SELECT K, S6, S2, S0, S18, S9 FROM D ORDER BY K");
    // Values are kept as platform::db::Value so the copy sends back what the read produced, with
    // no conversion between them.
    std::vector<std::vector<platform::db::Value>> read;
    for (source.execute(); !source.eof(); source.next())
        read.push_back({source.field(0).value(), source.field(1).value(), source.field(2).value(), source.field(3).value(),
                        source.field(4).value(), source.field(5).value()});
    source.close();
    for (const auto& row : read) {
        // K comes back as the int64 alternative of Value; the copies get keys 11 and 12.
        copy.param("K").setInteger(std::get<std::int64_t>(row[0]) + 10);
        for (int i = 1; i < 6; ++i)
            copy.params().at(i).setValue(row[std::size_t(i)]);
        copy.execute();
    }
    // Counts original rows whose copy equals them in every column; both must match.
    EXPECT_EQ(m_db.rows("SELECT COUNT(*) FROM D A JOIN D B ON B.K = A.K + 10 WHERE A.S6 = B.S6 AND A.S2 = B.S2 AND A.S0 = B.S0 "
                        "AND A.S18 = B.S18 AND A.S9 = B.S9"),
              QStringList({"2"}));

    // Text and money given to a column with more decimals keep theirs; more than it holds round.
    copy.param("K").setInteger(30);
    // Seven decimals into six: the trailing 5 rounds up, so 1.2345675 is stored as 1.234568.
    copy.param("S6").setString(QStringLiteral("1.2345675"));
    // Text with a decimal comma, "1,5", is stored in S2 as 1.50.
    copy.param("S2").setString(QStringLiteral("1,5"));
    // Money 2.5 into scale 0 rounds half away from zero to 3.
    copy.param("S0").setMoney(*Money::parsePlain(QStringLiteral("2.5")));
    // The double 0.1 is stored in S18 as 0.100000000000000000.
    copy.param("S18").setDouble(0.1);
    copy.param("S9").setNull();
    copy.execute();
    EXPECT_EQ(m_db.rows("SELECT CAST(S6 AS VARCHAR(30)), CAST(S2 AS VARCHAR(30)), CAST(S0 AS VARCHAR(30)), CAST(S18 AS VARCHAR(30)) "
                        "FROM D WHERE K = 30"),
              QStringList({"1.234568|1.50|3|0.100000000000000000"}));
    // 2147483.648 has ten digits, more than the nine NUMERIC(9,3) declares; scaled by 1000 it is
    // 2147483648, one past the largest signed 32-bit value.
    copy.param("S9").setString(QStringLiteral("2147483.648"));
    EXPECT_THROW(copy.execute(), DbError);
}

TEST_F(StatementTest, NullsReadAsEmptyZeroAndInvalid)
{
    // Only S is given, so every other column of the row is NULL too.
    m_db.exec("CREATE TABLE N (S VARCHAR(10), I INTEGER, M NUMERIC(15,2), D DATE, TS TIMESTAMP, B BLOB, F DOUBLE PRECISION);"
              "INSERT INTO N (S) VALUES (NULL)");
    Statement select(m_db.connection(), m_db.transaction(), "SELECT * FROM N");
    select.execute();
    // Every conversion on a NULL gives the type's empty value, whatever the column's type.
    for (const char* name : {"S", "I", "M", "D", "TS", "B", "F"}) {
        const auto& f = select.fieldByName(QString::fromLatin1(name));
        EXPECT_TRUE(f.isNull()) << name;
        EXPECT_EQ(f.asString(), QString()) << name;
        EXPECT_EQ(f.asInteger(), 0) << name;
        EXPECT_EQ(f.asMoney(), Money()) << name;
        EXPECT_EQ(f.asDouble(), 0.0) << name;
        EXPECT_FALSE(f.asDate().isValid()) << name;
        EXPECT_TRUE(f.asBytes().isEmpty()) << name;
    }
}

TEST_F(StatementTest, ValuesOfEveryKindRoundTrip)
{
    m_db.exec("CREATE TABLE V (SI SMALLINT, I INTEGER, BI BIGINT, F DOUBLE PRECISION, D DATE, T TIME, TS TIMESTAMP,"
              " BB BLOB SUB_TYPE BINARY, CH CHAR(3), BO BOOLEAN)");
    Statement insert(m_db.connection(), m_db.transaction(),
                     "INSERT INTO V VALUES (:SI, :I, :BI, :F, :D, :T, :TS, :BB, :CH, :BO)");
    QByteArray bytes;
    // 76800 bytes, each byte value 300 times, zero included.
    for (int i = 0; i < 256 * 300; ++i)
        bytes.append(static_cast<char>(i % 256));
    const QDateTime ts(QDate(2026, 12, 16), QTime(13, 45, 7, 250));
    insert.param("SI").setInteger(-32768);
    // Text with surrounding blanks converts to INTEGER: this is 2147483647, the largest signed
    // 32-bit value.
    insert.param("I").setString(QStringLiteral(" 2147483647 "));
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the BIGINT must pass as an
    // exact integer.
    insert.param("BI").setInteger(9007199254740993LL);
    insert.param("F").setDouble(0.1);
    insert.param("D").setDate(QDate(1858, 11, 16));
    // The milliseconds of the time survive the round trip.
    insert.param("T").setTime(QTime(23, 59, 59, 999));
    insert.param("TS").setDateTime(ts);
    insert.param("BB").setBytes(bytes);
    insert.param("CH").setString(QStringLiteral("ab"));
    insert.param("BO").setBoolean(true);
    insert.execute();

    Statement select(m_db.connection(), m_db.transaction(), "SELECT * FROM V");
    select.execute();
    EXPECT_EQ(select.fieldByName("SI").asInteger(), -32768);
    EXPECT_EQ(select.fieldByName("I").asInteger(), 2147483647);
    EXPECT_EQ(select.fieldByName("BI").asInt64(), 9007199254740993LL);
    EXPECT_EQ(select.fieldByName("F").asDouble(), 0.1);
    EXPECT_EQ(select.fieldByName("D").asDate(), QDate(1858, 11, 16));
    // Dates read as text are in day/month/year form.
    EXPECT_EQ(select.fieldByName("D").asString(), QStringLiteral("16/11/1858"));
    EXPECT_EQ(select.fieldByName("T").asTime(), QTime(23, 59, 59, 999));
    EXPECT_EQ(select.fieldByName("TS").asDateTime(), ts);
    // A timestamp read as text shows seconds; the 250 milliseconds do not appear.
    EXPECT_EQ(select.fieldByName("TS").asString(), QStringLiteral("16/12/2026 13:45:07"));
    EXPECT_EQ(select.fieldByName("BB").asBytes(), bytes);
    // CHAR(3) pads "ab" with one blank.
    EXPECT_EQ(select.fieldByName("CH").asString(), QStringLiteral("ab "));
    EXPECT_TRUE(select.fieldByName("BO").asBoolean());
}

// The rows of a list often share a stamp (the items of one import), and a row may hold two stamps:
// each value read is its own row's and column's, whatever came before it.
TEST_F(StatementTest, EveryTimestampReadIsItsOwnRowsAndColumns)
{
    m_db.exec("CREATE TABLE V (N INTEGER, A TIMESTAMP, B TIMESTAMP)");
    const QDateTime first(QDate(2026, 12, 16), QTime(13, 45, 7, 250));
    const QDateTime sameDayLater(QDate(2026, 12, 16), QTime(13, 45, 8));
    const QDateTime sameTimeNextDay(QDate(2026, 12, 17), QTime(13, 45, 7, 250));
    struct Row
    {
        QDateTime a;
        QDateTime b;  // invalid: NULL
    };
    // Rows repeat a stamp, share only the date or only the time with another, swap stamps between
    // columns and leave B NULL, so each value read must come from its own row and column.
    const Row rows[] = {
        {first, first},          {first, sameDayLater}, {sameDayLater, {}},    {first, {}},
        {sameTimeNextDay, first}, {first, first},        {first, sameTimeNextDay},
    };
    Statement insert(m_db.connection(), m_db.transaction(), "INSERT INTO V VALUES (:N, :A, :B)");
    for (int n = 0; n < int(std::size(rows)); ++n) {
        // Bindings are cleared for each row and B is set only when valid, so rows with an invalid
        // b are inserted with B NULL.
        insert.params().clear();
        insert.param("N").setInteger(n);
        insert.param("A").setDateTime(rows[n].a);
        if (rows[n].b.isValid())
            insert.param("B").setDateTime(rows[n].b);
        insert.execute();
    }
    Statement select(m_db.connection(), m_db.transaction(), "SELECT N, A, B FROM V ORDER BY N");
    int n = 0;
    for (select.execute(); !select.eof(); select.next(), ++n) {
        SCOPED_TRACE(n);
        // Stops the test if the select returns more rows than were inserted.
        ASSERT_LT(n, int(std::size(rows)));
        EXPECT_EQ(select.field(1).asDateTime(), rows[n].a);
        EXPECT_EQ(select.field(2).isNull(), !rows[n].b.isValid());
        if (rows[n].b.isValid()) {
            EXPECT_EQ(select.field(2).asDateTime(), rows[n].b);
        }
    }
    EXPECT_EQ(n, int(std::size(rows)));
}

TEST_F(StatementTest, ValuesThatDoNotFitRaiseWithTheEngineCodes)
{
    m_db.exec("CREATE TABLE V (SI SMALLINT, I INTEGER)");
    Statement insert(m_db.connection(), m_db.transaction(), "INSERT INTO V VALUES (:SI, :I)");
    // 32768 is one past SMALLINT's largest value, 32767.
    insert.param("SI").setInteger(32768);
    EXPECT_THROW(insert.execute(), DbError);
    insert.param("SI").setInteger(1);
    // "12a" is not a number, so the engine reports a conversion error.
    insert.param("I").setString(QStringLiteral("12a"));
    try {
        insert.execute();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.gdsCode(), gds::conversionError);
    }
}

TEST_F(StatementTest, ARepeatedNameIsOneParameter)
{
    m_db.exec("CREATE TABLE T (A INTEGER, B INTEGER); INSERT INTO T VALUES (1, 2); INSERT INTO T VALUES (2, 1);"
              "INSERT INTO T VALUES (3, 3)");
    Statement select(m_db.connection(), m_db.transaction(),
                     "SELECT COUNT(*) AS N FROM T WHERE A = :X OR B = :x");
    // :X and :x are the same parameter, since names match without regard to case.
    EXPECT_EQ(select.params().count(), 1);
    select.param("X").setInteger(1);
    select.execute();
    // Rows (1,2) and (2,1) match on A or on B; (3,3) does not, so the count is 2.
    EXPECT_EQ(select.fieldByName("N").asInteger(), 2);
}

TEST_F(StatementTest, OnePreparedInsertRunsManyTimes)
{
    m_db.exec("CREATE TABLE T (A INTEGER, S VARCHAR(20))");
    Statement insert(m_db.connection(), m_db.transaction(), "INSERT INTO T VALUES (:A, :S)");
    // Prepared once, executed 500 times with new bindings each time.
    for (int i = 0; i < 500; ++i) {
        insert.param("A").setInteger(i);
        insert.param("S").setString(QStringLiteral("linha %1").arg(i));
        insert.execute();
    }
    Statement count(m_db.connection(), m_db.transaction(), "SELECT COUNT(*) AS N, SUM(A) AS S FROM T");
    count.execute();
    EXPECT_EQ(count.fieldByName("N").asInteger(), 500);
    // The sum of 0 to 499 is 500 * 499 / 2 = 124750.
    EXPECT_EQ(count.fieldByName("S").asInt64(), 500 * 499 / 2);

    Statement update(m_db.connection(), m_db.transaction(), "UPDATE T SET S = 'x' WHERE A >= :FROM");
    update.param("FROM").setInteger(200);
    update.execute();
    // A runs from 200 to 499, so 300 rows change.
    EXPECT_EQ(update.rowsAffected(), 300);
}

TEST_F(StatementTest, SelectableAndExecutableProcedures)
{
    // SP_NUMEROS suspends one row per step up to N; SP_DOBRO has no SUSPEND and only sets its
    // output.
    m_db.exec("SET TERM ^ ;\n"
              "CREATE PROCEDURE SP_NUMEROS (N INTEGER) RETURNS (I INTEGER, TXT VARCHAR(10)) AS\n"
              "BEGIN I = 1; WHILE (I <= :N) DO BEGIN TXT = 'ç' || I; SUSPEND; I = I + 1; END END^\n"
              "CREATE PROCEDURE SP_DOBRO (V NUMERIC(15,2)) RETURNS (R NUMERIC(15,2)) AS\n"
              "BEGIN R = :V * 2; END^\n"
              "SET TERM ; ^");
    Statement select(m_db.connection(), m_db.transaction(), "SELECT * FROM SP_NUMEROS(:N)");
    select.param("N").setInteger(3);
    select.execute();
    int rows = 0;
    for (; !select.eof(); select.next())
        EXPECT_EQ(select.fieldByName("TXT").asString(), QStringLiteral("ç%1").arg(++rows));
    EXPECT_EQ(rows, 3);

    Statement exec(m_db.connection(), m_db.transaction(), "EXECUTE PROCEDURE SP_DOBRO(:V)");
    // The statement type is known once the text is prepared, before execute.
    EXPECT_EQ(exec.type(), StatementType::ExecProcedure);
    exec.param("V").setMoney(*Money::parsePlain(QStringLiteral("4.35")));
    exec.execute();
    // The outputs of EXECUTE PROCEDURE are read as the statement's fields: 4.35 * 2 = 8.70.
    EXPECT_EQ(exec.fieldByName("R").asMoney(), *Money::parsePlain(QStringLiteral("8.70")));
}

TEST_F(StatementTest, EngineErrorsCarryTheirCodes)
{
    m_db.exec("CREATE TABLE T (A INTEGER NOT NULL PRIMARY KEY); INSERT INTO T VALUES (1)");
    Statement insert(m_db.connection(), m_db.transaction(), "INSERT INTO T VALUES (:A)");
    insert.param("A").setInteger(1);
    try {
        insert.execute();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.hasGdsCode(gds::uniqueKeyViolation)) << e.message().toStdString();
        EXPECT_EQ(e.sqlCode(), -803);
        // The message carries the engine's text, which names the PRIMARY key constraint.
        EXPECT_TRUE(e.message().contains(QLatin1String("PRIMARY"))) << e.message().toStdString();
    }

    Statement unknown(m_db.connection(), m_db.transaction(), "SELECT * FROM NO_SUCH_TABLE");
    try {
        unknown.execute();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.hasGdsCode(gds::unknownTable)) << e.message().toStdString();
        EXPECT_EQ(e.sqlCode(), -204);
    }
    // Asking for a parameter the text does not have throws.
    EXPECT_THROW(insert.param("NOPE"), DbError);
}

TEST_F(StatementTest, StatementsPrepareAgainAfterTheConnectionReopens)
{
    m_db.exec("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (7)");
    Statement select(m_db.connection(), m_db.transaction(), "SELECT A FROM T");
    select.execute();
    EXPECT_EQ(select.fieldByName("A").asInteger(), 7);
    m_db.connection().close();
    // Closing the connection unprepares statements made on it.
    EXPECT_FALSE(select.isPrepared());
    m_db.connection().open();
    // execute() prepares the statement again on the reopened connection.
    select.execute();
    EXPECT_EQ(select.fieldByName("A").asInteger(), 7);
}

} // namespace
