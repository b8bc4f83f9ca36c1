/*
 * Tests the directive record TDiretivas and its default values. defaultDirectives builds a record
 * with every text field at its default and the day limit at 10, and reads the load date marker
 * from a received paramusu.ini in the program folder. directiveTextFields is the table that pairs
 * each text member with its column and default. applyDirectiveDefaults fills only the fields that
 * are empty.
 */
#include "core/directives/DirectiveFields.h"
#include "core/directives/TDiretivas.h"

#include "support/TempProgramFolder.h"

#include <QSet>
#include <gtest/gtest.h>

using core::TDiretivas;

TEST(DirectiveDefaults, EveryFieldTakesItsDefault)
{
    // No paramusu.ini is written into this folder, so the load date marker takes its default.
    testing_support::TempProgramFolder folder;
    const TDiretivas d = core::defaultDirectives();
    const struct
    {
        // A pointer to member lets one loop check every listed field of the same record.
        const QString TDiretivas::*field;
        const char* value;
    } cases[] = {
        {&TDiretivas::ALERTA_ALVARA, "N"},       {&TDiretivas::TIPO_ARREDONDAMENTO, "R"},
        {&TDiretivas::FILTRO_FORN, "E"},         {&TDiretivas::LIVRE1, ""},
        {&TDiretivas::GRAVA_PROPOSTA, "N"},      {&TDiretivas::COR_TELA_PRINCIPAL, "$C0DCC0"},
        {&TDiretivas::COR_TELA_DIGITACAO, "$C0DCC0"}, {&TDiretivas::COR_TELA_CONSULTA, "$C0DCC0"},
        {&TDiretivas::CARREGA_PROD_PROMO, "M"},  {&TDiretivas::DESTACA_PROD_PROMO, "P"},
        {&TDiretivas::TIPO_PROGR, "P"},          {&TDiretivas::PRECO_ESCALONADO, ""},
        {&TDiretivas::LIVRE2, "N"},              {&TDiretivas::LIVRE3, "N"},
        {&TDiretivas::ESTOQUE_FL, "SINAL"},      {&TDiretivas::EXIBE_PARCELAS, "S"},
        {&TDiretivas::PRECO_ESCALA_ST, "S"},     {&TDiretivas::TIPO_INFO_ESTQ, "P"},
        {&TDiretivas::TIPO_MIN, "C"},            {&TDiretivas::EXIBE_EAN13, "S"},
        {&TDiretivas::DtCargaUsu, "-"},          {&TDiretivas::TIPO_SALDO, "C"},
        {&TDiretivas::TIPO_UNID_PROD, "P"},      {&TDiretivas::CPT, "NULL"},
        {&TDiretivas::TIPO_ST, "F"},             {&TDiretivas::USUARIO, "-"},
        {&TDiretivas::USA_ST, "N"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(d.*c.field, QString::fromLatin1(c.value)) << c.value;
    EXPECT_EQ(d.LIMITEDIASDELPED, 10);
}

TEST(DirectiveDefaults, TheFieldTableCoversTheRecordOnce)
{
    // 65 texts and the integer; a field listed twice or a column misspelt would show here.
    QSet<QString> columns;
    // Member addresses are collected, not values, so two table rows pointing at the same member
    // collapse into one entry and the count drops.
    QSet<const void*> members;
    TDiretivas d;
    for (const core::DirectiveField& f : core::directiveTextFields()) {
        columns.insert(f.column.toString());
        members.insert(&(d.*f.member));
    }
    EXPECT_EQ(core::directiveTextFields().size(), 65u);
    EXPECT_EQ(columns.size(), 65);
    EXPECT_EQ(members.size(), 65);
    // The integer day limit has its own column constant and must not appear among the text fields.
    EXPECT_FALSE(columns.contains(core::LimitDaysColumn.toString()));
}

TEST(DirectiveDefaults, OnlyEmptyFieldsAreFilled)
{
    TDiretivas d;
    d.TIPO_MIN = QStringLiteral("A");
    // A single blank is not empty, so it is kept instead of being replaced by the default.
    d.ALERTA_ALVARA = QStringLiteral(" ");
    d.LIMITEDIASDELPED = 5;
    core::applyDirectiveDefaults(d);
    EXPECT_EQ(d.TIPO_MIN, QStringLiteral("A"));
    EXPECT_EQ(d.ALERTA_ALVARA, QStringLiteral(" "));
    EXPECT_EQ(d.LIMITEDIASDELPED, 5);
    // CPT was empty in the fresh record, so it takes its default.
    EXPECT_EQ(d.CPT, QStringLiteral("NULL"));
}

TEST(DirectiveDefaults, LoadDateMarkerFromTheFirstXxLine)
{
    const struct
    {
        const char* what;
        QByteArray file;  // empty: no file
        const char* marker;
    } cases[] = {
        {"no file", QByteArray(), "-"},
        {"fourth line", "N\r\nx\r\n24\r\nXX15/12/2026 08:00\r\nZIP=1\r\n", "15/12/2026 08:00"},
        {"first of two", "XX01/12/2026\r\nXX02/12/2026\r\n", "01/12/2026"},
        {"XX further on is not a marker", "ab XX01/12/2026\r\n", "-"},
        {"XX alone gives an empty marker", "XX\r\nXX02/12/2026\r\n", ""},
        {"nothing trimmed", "XX 01/12/2026 \n", " 01/12/2026 "},
        {"lower case is not a marker", "xx01/12/2026\r\n", "-"},
    };
    // A fresh folder for each case keeps one case's file from leaking into the next.
    for (const auto& c : cases) {
        testing_support::TempProgramFolder folder;
        // The received file's letter case differs from the name the program asks for.
        if (!c.file.isNull())
            folder.write(QStringLiteral("receber/tudo/paramusu.ini"), c.file);
        // The marker is the rest of the first line that starts with upper-case XX, taken as is;
        // when no such line exists it is "-".
        EXPECT_EQ(core::defaultDirectives().DtCargaUsu, QString::fromLatin1(c.marker)) << c.what;
    }
}
