/*
 * Tests TStr's template filling, which puts value i in place of every "{i}". It also tests accent
 * decoding, which turns "#NNN;" codes listed in the TTabelaAsc2 table back into letters. The cases
 * pin down the order of replacement, exact placeholder matching and which codes the table covers.
 */
#include "core/routines/TStr.h"
#include "core/routines/TTabelaAsc2.h"

#include <gtest/gtest.h>

using core::TStr;

TEST(FormatTemplate, ReplacesPlaceholdersInIndexOrder)
{
    struct Case { const char* text; QStringList values; const char* expected; };
    // Replacement runs from index 0 upward over the whole text. A value that brings in "{1}" is
    // therefore filled by step 1, while a value that brings in "{0}" after step 0 stays as
    // written.
    const Case cases[] = {
        {"Serão enviados {0} Pedidos.", {"3"}, "Serão enviados 3 Pedidos."},
        {"{0} e {0}", {"a"}, "a e a"},
        {"{0} de {1}", {"x"}, "x de {1}"},                       // beyond the values: kept
        {"{0}", {"{1}", "z"}, "z"},                              // a value is replaced again later
        {"{1}", {"a", "{0}"}, "{0}"},                            // ... but not by an earlier step
        {"N{1}o foi poss{2}vel localizar a filial do pedido.{0}Favor escolher outra.",
         {"\r", "ã", "í"}, "Não foi possível localizar a filial do pedido.\rFavor escolher outra."},
        {"{10}{1}", {"a", "b"}, "{10}b"},                        // "{1}" is not inside "{10}"
        {"{00}{0}", {"a"}, "{00}a"},
        {"sem marcas", {"a"}, "sem marcas"},
        {"{0}", {}, "{0}"},
        {"{0}", {""}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TStr::formatTemplate(QString::fromUtf8(c.text), c.values), QString::fromUtf8(c.expected))
            << c.text;
}

TEST(FormatTemplate, TwelveValuesReachTwoDigitPlaceholders)
{
    QStringList values;
    for (int i = 0; i < 12; ++i)
        values.append(QString(QChar(u'a' + i)));
    // Step 1 replaces only the exact "{1}", leaving "{11}" and "{10}" for steps 11 and 10, which
    // gives l, k, b, a.
    EXPECT_EQ(TStr::formatTemplate("{11}{10}{1}{0}", values), QStringLiteral("lkba"));
}

TEST(DecodeAccentCodes, TurnsCodesIntoLetters)
{
    struct Case { const char* text; const char* expected; };
    // Only codes present in the table become letters. The two rows of other codes stay as written,
    // as does a code without its closing semicolon.
    const Case cases[] = {
        {"A#231;#227;o", "Ação"},
        {"#193;GUA #225;gua", "ÁGUA água"},
        {"#192;#196;#199;#207;#209;#214;#217;#220;", "ÀÄÇÏÑÖÙÜ"},
        {"#224;#228;#231;#239;#241;#246;#249;#252;", "àäçïñöùü"},
        {"#197;#198;#208;#215;#216;#221;#222;#223;", "#197;#198;#208;#215;#216;#221;#222;#223;"},
        {"#229;#230;#240;#247;#248;#253;#254;#255;", "#229;#230;#240;#247;#248;#253;#254;#255;"},
        {"#231", "#231"},                  // without its semicolon
        {"##231;;", "#ç;"},
        {"FARMACIA #1", "FARMACIA #1"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TStr::decodeAccentCodes(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(DecodeAccentCodes, TableHoldsTheCodesInOrder)
{
    const auto& table = core::tabelaAsc2();
    EXPECT_EQ(table.front().code, QStringLiteral("#192;"));
    EXPECT_EQ(table.front().letter, QChar(u'À'));
    EXPECT_EQ(table.back().code, QStringLiteral("#252;"));
    EXPECT_EQ(table.back().letter, QChar(u'ü'));
    // Each row's code must be "#", the letter's Unicode number and ";", so the table and the
    // decoding cannot drift apart.
    for (const auto& row : table)
        EXPECT_EQ(row.code, QStringLiteral("#%1;").arg(row.letter.unicode())) << row.code.toStdString();
}
