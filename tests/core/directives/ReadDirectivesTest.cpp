/*
 * Tests readDirectives, which reads the PARAM_PE row into a TDiretivas and reports failure as an
 * error text. Fields whose column is missing, NULL or empty take their defaults, as does a day
 * limit of NULL or 0. Fields with DirectiveSource::None are not read from the table. The load date
 * marker comes from the received ParamUsu.ini, not from the table. A missing table, a missing CPT
 * column or a day limit that is not a number gives an error naming the table or the column.
 */
#include "core/directives/DirectiveFields.h"
#include "core/directives/ReadDirectives.h"

#include "support/TempDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using core::TDiretivas;

namespace {

// The CREATE TABLE of PARAM_PE as the shipped schema file has it.
QString shippedParamPe()
{
    // The path is fixed at build time from the source tree; if the file cannot be opened the text
    // is empty, which the calling test treats as a failure.
    QFile file(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/db.XML"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A non-greedy match with dot matching newlines takes the first sql element after the PARAM_PE
    // tag, even across lines.
    const QRegularExpression table(QStringLiteral("<PARAM_PE[^>]*>\\s*<sql>(.*?)</sql>"),
                                   QRegularExpression::DotMatchesEverythingOption);
    return table.match(QString::fromUtf8(file.readAll())).captured(1).trimmed();
}

} // namespace

TEST(ReadDirectives, EveryColumnOfTheShippedTableIsRead)
{
    testing_support::TempDatabase db;
    const QString create = shippedParamPe();
    ASSERT_FALSE(create.isEmpty());
    db.exec(create + QLatin1Char(';'));
    // Each column holds a value of its own ("v" and its place), so a field read from the wrong
    // column shows.
    QStringList columns{QStringLiteral("USUARIO")};
    QStringList values{QStringLiteral("'u'")};
    // place counts every text field, skipped ones included, so the reading loop computes the same
    // number for each field.
    int place = 0;
    for (const core::DirectiveField& f : core::directiveTextFields()) {
        ++place;
        // Fields not sourced from the table get no column, and USUARIO is already in the lists
        // with its own value.
        if (f.source == core::DirectiveSource::None || f.column == u"USUARIO")
            continue;
        columns << f.column.toString();
        values << QStringLiteral("'v%1'").arg(place);
    }
    // The day limit goes in as 7, not its default of 10, so reading it shows in the result.
    columns << core::LimitDaysColumn.toString();
    values << QStringLiteral("7");
    db.exec(QStringLiteral("INSERT INTO PARAM_PE (%1) VALUES (%2);").arg(columns.join(','), values.join(',')));

    // The result holds either a record or an error; its bool test says which one, and error()
    // gives the text.
    const auto read = core::readDirectives(db.connection(), db.transaction());
    ASSERT_TRUE(read) << read.error().toStdString();
    place = 0;
    for (const core::DirectiveField& f : core::directiveTextFields()) {
        ++place;
        QString expected = QStringLiteral("v%1").arg(place);
        if (f.column == u"USUARIO")
            expected = QStringLiteral("u");
        else if (f.source == core::DirectiveSource::None)
            expected = f.defaultValue.toString();
        // Fields not read from the table must still hold their declared default.
        EXPECT_EQ((*read).*f.member, expected) << f.column.toString().toStdString();
    }
    EXPECT_EQ(read->LIMITEDIASDELPED, 7);
}

TEST(ReadDirectives, ColumnsPresentAreReadAndEmptyOnesDefaulted)
{
    const struct
    {
        const char* what;
        const char* setup;
        const char* cpt;
        const char* tipoMin;
        const char* estoqueFl;
        int limitDays;
    } cases[] = {
        {"empty table",
         "CREATE TABLE PARAM_PE (CPT VARCHAR(400), TIPO_MIN VARCHAR(10), ESTOQUE_FL VARCHAR(10), LIMITEDIASDELPED INTEGER);",
         "NULL", "C", "SINAL", 10},
        {"values kept, blanks are not empty",
         "CREATE TABLE PARAM_PE (CPT VARCHAR(400), TIPO_MIN VARCHAR(10), ESTOQUE_FL VARCHAR(10), LIMITEDIASDELPED INTEGER);"
         "INSERT INTO PARAM_PE VALUES ('PRODUTO;COND_PROD', 'A', ' ', 5);",
         "PRODUTO;COND_PROD", "A", " ", 5},
        {"null and empty take defaults",
         "CREATE TABLE PARAM_PE (CPT VARCHAR(400), TIPO_MIN VARCHAR(10), ESTOQUE_FL VARCHAR(10), LIMITEDIASDELPED INTEGER);"
         "INSERT INTO PARAM_PE VALUES (NULL, '', NULL, NULL);",
         "NULL", "C", "SINAL", 10},
        {"zero days is ten",
         "CREATE TABLE PARAM_PE (CPT VARCHAR(400), LIMITEDIASDELPED INTEGER);"
         "INSERT INTO PARAM_PE VALUES ('PRODUTO', 0);",
         "PRODUTO", "C", "SINAL", 10},
        {"columns missing get defaults",
         "CREATE TABLE PARAM_PE (CPT VARCHAR(400), OUTRA VARCHAR(10));"
         "INSERT INTO PARAM_PE VALUES ('NULL', 'x');",
         "NULL", "C", "SINAL", 10},
    };
    // Each case builds its own database, so the table's shape can differ between cases.
    for (const auto& c : cases) {
        testing_support::TempDatabase db;
        db.exec(QString::fromLatin1(c.setup));
        const auto read = core::readDirectives(db.connection(), db.transaction());
        ASSERT_TRUE(read) << c.what << ": " << read.error().toStdString();
        EXPECT_EQ(read->CPT, QString::fromLatin1(c.cpt)) << c.what;
        EXPECT_EQ(read->TIPO_MIN, QString::fromLatin1(c.tipoMin)) << c.what;
        EXPECT_EQ(read->ESTOQUE_FL, QString::fromLatin1(c.estoqueFl)) << c.what;
        EXPECT_EQ(read->LIMITEDIASDELPED, c.limitDays) << c.what;
        // COR_TELA_PRINCIPAL is never a column in these tables and no ParamUsu.ini is written, so
        // both fields keep their defaults in every case.
        EXPECT_EQ(read->COR_TELA_PRINCIPAL, QStringLiteral("$C0DCC0")) << c.what;
        EXPECT_EQ(read->DtCargaUsu, QStringLiteral("-")) << c.what;
    }
}

TEST(ReadDirectives, LoadDateMarkerComesWithTheTable)
{
    testing_support::TempDatabase db;
    db.exec(QStringLiteral("CREATE TABLE PARAM_PE (CPT VARCHAR(400)); INSERT INTO PARAM_PE VALUES ('NULL');"));
    // The path is written in mixed letter case, unlike the lower-case path in the defaults tests;
    // both are found.
    db.folder().write(QStringLiteral("Receber/Tudo/ParamUsu.ini"), "S\r\nXX16/12/2026 09:15\r\n");
    const auto read = core::readDirectives(db.connection(), db.transaction());
    ASSERT_TRUE(read) << read.error().toStdString();
    EXPECT_EQ(read->DtCargaUsu, QStringLiteral("16/12/2026 09:15"));
}

TEST(ReadDirectives, UnreadableTablesAreErrors)
{
    const struct
    {
        const char* what;
        const char* setup;
        const char* errorMentions;
    } cases[] = {
        {"no table", "", "PARAM_PE"},
        {"no CPT column", "CREATE TABLE PARAM_PE (TIPO_MIN VARCHAR(10)); INSERT INTO PARAM_PE VALUES ('A');", "CPT"},
        {"days that are no number",
         "CREATE TABLE PARAM_PE (CPT VARCHAR(400), LIMITEDIASDELPED VARCHAR(10)); INSERT INTO PARAM_PE VALUES ('NULL', 'dez');",
         "PARAM_PE"},
    };
    for (const auto& c : cases) {
        testing_support::TempDatabase db;
        // An empty setup leaves the database without PARAM_PE.
        if (*c.setup)
            db.exec(QString::fromLatin1(c.setup));
        const auto read = core::readDirectives(db.connection(), db.transaction());
        ASSERT_FALSE(read) << c.what;
        // The error text must name the table or the column at fault.
        EXPECT_TRUE(read.error().contains(QLatin1String(c.errorMentions))) << c.what << ": " << read.error().toStdString();
    }
}
