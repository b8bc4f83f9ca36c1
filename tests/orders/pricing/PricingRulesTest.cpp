/*
 * Checks the pricing rules with no database. It covers truncation and rounding in PriceMath, local
 * ST per tax regime, the tier a quantity reaches, the tier strip shown for a row, quantity limits
 * and multiples with their dialog texts, the order minimum, and the columns and detail area
 * SelectedProduct derives for a row. Amounts are written as decimal strings and parsed; four
 * places are kept, and cents are cut wherever an item counts them. Most cases are tables run under
 * SCOPED_TRACE, so a failure names its row.
 */
#include "core/directives/TDiretivas.h"
#include "orders/pricing/LocalST.h"
#include "orders/pricing/PriceMath.h"
#include "orders/pricing/ProgressiveTiers.h"
#include "orders/pricing/QuantityRules.h"
#include "platform/os/Formats.h"
#include "orders/pricing/SelectedProduct.h"
#include "platform/ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace orders;
using namespace orders::pricing;

namespace {

Money m(const char* text)
{
    return *Money::parsePlain(QString::fromLatin1(text));
}

// Every case starts from the default directives and overrides only what it studies.
core::TDiretivas directives()
{
    return core::defaultDirectives();
}

} // namespace

// --- The money policy ---------------------------------------------------------------------------

TEST(PriceMath, netUnitPriceIsTruncatedToCentsExactly)
{
    // net is the netUnitPrice result, cut to cents; unit is the unitValue result, kept to four
    // places with ties going to the even digit.
    struct Case { const char* price; const char* discount; const char* net; const char* unit; };
    const Case cases[] = {
        {"10.00", "3.33", "9.66", "9.667"},         // 9.667 cut, never rounded up
        {"1.15", "0", "1.15", "1.15"},              // no binary drift below 1.15
        {"0.99", "50", "0.49", "0.495"},
        {"123.4567", "12.5", "108.02", "108.0246"}, // 108.0246125: four places, ties aside
        {"1.0001", "50", "0.50", "0.5000"},         // 0.50005: a tie goes to the even digit
        {"1.0003", "50", "0.50", "0.5002"},         // 0.50015: even again
        {"19.99", "100", "0.00", "0.0000"},
        {"2.50", "-10", "2.75", "2.75"},            // a surcharge keeps its cents
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.price) + " at " + c.discount);
        EXPECT_EQ(netUnitPrice(m(c.price), m(c.discount)), m(c.net));
        EXPECT_EQ(unitValue(m(c.price), m(c.discount)), m(c.unit));
    }
    // Ten items count 10 × 9.66 = 96.60, not ten times 9.667.
    EXPECT_EQ(netUnitPrice(m("10.00"), m("3.33")).times(10), m("96.60"));
}

TEST(PriceMath, itemSubtotalCutsTheNetAndTheSTToCents)
{
    // 10 units at 10.00 less 3.33 % with an ST of 1.2345: the subtotal takes 9.66 + 1.23, and the
    // net with ST shown beside it is the same 10.89, so that quantity x unit reads as the subtotal.
    EXPECT_EQ(itemSubtotal(10, m("10.00"), m("3.33"), m("1.2345"), true), m("108.90"));
    // Without ST, only 10 × 9.66 counts.
    EXPECT_EQ(itemSubtotal(10, m("10.00"), m("3.33"), m("1.2345"), false), m("96.60"));
    EXPECT_EQ(itemNetWithST(m("10.00"), m("3.33"), m("1.2345")), m("10.89"));
}

// --- Local tax substitution ---------------------------------------------------------------------

TEST(LocalST, eachRegimeByTable)
{
    struct Case
    {
        const char* name;
        int regime;
        const char *iva, *pmc, *fp, *aret, *anor, *bret, *bnor, *red, *def;
        const char *price, *discount;
        const char *st, *total;
    };
    // Fields run: name, regime, IVA, PMC, FP, the two ICMS rates, the two bases, reducer and
    // default ST, then price and discount, then the expected ST and total. The total is the price
    // less the discount, plus the ST.
    const Case cases[] = {
        // PMC 100, reducer 10, ICMS 18, IVA 50, no discount: 100 x 0.9 x 0.18 - 50 x 0.18 = 7.2
        {"regime 1 worked example", 1, "50", "100", "0", "0", "18", "0", "0", "10", "0", "20", "0", "7.2", "27.2"},
        {"regime 1 at 100 %", 1, "50", "100", "0", "0", "18", "0", "0", "10", "0", "20", "100", "16.2", "16.2"},
        {"regime 2 is always 0", 2, "50", "100", "40", "18", "12", "30", "10", "5", "9", "20", "10", "0", "18"},
        // 100 x 1.1 x 0.2 - 100 x 0.05 x 0.2
        {"regime 3", 3, "0", "100", "0", "0", "0", "20", "10", "5", "0", "20", "0", "21", "41"},
        // 50 x 1.4 x 0.9 x 0.18 - 50 x 1 x 0.12
        {"regime 4 base", 4, "50", "0", "0", "18", "12", "40", "0", "10", "0", "20", "0", "5.34", "25.34"},
        // 100 x 0.9 x 0.18 - 50 x 0.12
        {"regime 4 reducer", 4, "0", "100", "0", "18", "12", "0", "0", "10", "0", "50", "0", "10.2", "60.2"},
        {"regime 4 all zero", 4, "0", "0", "0", "18", "12", "0", "0", "0", "7", "50", "0", "0", "50"},
        {"regime 4 negative base", 4, "0", "0", "0", "18", "12", "-5", "0", "0", "3.21", "50", "0", "3.21", "53.21"},
        // 40 x 1.3 x 0.18 - 50 x 0.12
        {"regime 5", 5, "0", "0", "40", "18", "12", "30", "0", "0", "0", "50", "0", "3.36", "53.36"},
        {"regime 5 negative", 5, "0", "0", "1", "1", "50", "0", "0", "0", "0", "50", "10", "0", "45"},
        {"regime 7 default", 7, "50", "100", "40", "18", "12", "30", "10", "5", "1.2345", "10", "0", "1.2345", "11.2345"},
        {"no regime default", -1, "0", "0", "0", "0", "0", "0", "0", "0", "2.5", "10.00", "3.33", "2.5", "12.167"},
        {"negative default", -1, "0", "0", "0", "0", "0", "0", "0", "0", "-2", "10", "0", "0", "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaxParameters t;
        t.PRECO_IVA = m(c.iva);
        t.PRECO_PMC = m(c.pmc);
        t.PRECO_FP = m(c.fp);
        t.ALIQUOTAICMSRET = m(c.aret);
        t.ALIQUOTAICMS = m(c.anor);
        t.BASEICMSRET = m(c.bret);
        t.BASEICMSNOR = m(c.bnor);
        t.REDUTORBASEICMSRET = m(c.red);
        t.defaultST = m(c.def);
        t.regime = c.regime;
        // At 100 % discount the IVA term drops out: 90 × 0.18 = 16.2, which is also the whole
        // total. Regime 2 gives ST 0 and a total of 20 less 10 % = 18. A negative regime-4 base
        // yields the default 3.21, a negative regime-5 result yields 0, and a negative default
        // yields 0.
        const LocalST result = computeLocalST(t, m(c.discount), m(c.price));
        EXPECT_EQ(result.ST, m(c.st));
        // The no-regime total 12.167 is 9.667 (10 less 3.33 % at four places) plus 2.5, so totals
        // are not cut to cents.
        EXPECT_EQ(result.total, m(c.total));
    }
}

TEST(LocalST, stIsRoundedOnceAtTheEnd)
{
    // Regime 1 with pieces of many decimals: 33.3333 x 0.8765 x 0.175 - 12.3457 x 0.9667 x 0.175
    // = 3.0243586205 exactly; stored, 3.0244 (a value rounded at each step would drift).
    TaxParameters t;
    t.regime = 1;
    t.PRECO_PMC = m("33.3333");
    t.REDUTORBASEICMSRET = m("12.35");
    t.ALIQUOTAICMS = m("17.5");
    t.PRECO_IVA = m("12.3457");
    const LocalST result = computeLocalST(t, m("3.33"), m("10"));
    EXPECT_EQ(result.ST, m("3.0244"));
    EXPECT_EQ(result.total, m("12.6914")); // 9.667 + 3.0243586205
}

// --- Progressive tiers --------------------------------------------------------------------------

namespace {

// Fills one slot per pair in order from slot 0, each with its discount and a VLST of n + 1, so a
// reached slot's ST shows its index; other slots stay -1. PRECO is 10.00 and DESCTOPADR holds the
// standard discount.
ProductRow tieredRow(std::initializer_list<std::pair<int, const char*>> tiers, const char* standard = "0")
{
    ProductRow row;
    row.PRECO = m("10.00");
    row.DESCTOPADR = m(standard);
    row.qtde.fill(-1);
    int n = 0;
    for (const auto& [quantity, discount] : tiers) {
        row.qtde[std::size_t(n)] = quantity;
        row.desc[std::size_t(n)] = m(discount);
        row.VLST[std::size_t(n)] = Money::fromInteger(n + 1); // slot n's own ST: n + 1
        ++n;
    }
    return row;
}

} // namespace

TEST(TierForQuantity, theBestTierAQuantityReaches)
{
    core::TDiretivas d = directives();
    d.ST_PROGR = "N";
    const ProductRow two = tieredRow({{10, "5"}, {30, "8"}});
    const ProductRow sameDiscount = tieredRow({{10, "5"}, {20, "5"}});
    const ProductRow belowStandard = tieredRow({{10, "2"}, {20, "6"}}, "3");
    const ProductRow falling = tieredRow({{10, "5"}, {20, "3"}, {30, "8"}});
    struct Case { const char* name; const ProductRow& row; int quantity; bool found; const char* discount; };
    // When no tier is found, the discount falls back to the row's standard discount: 0 for most
    // rows and 3 for belowStandard.
    const Case cases[] = {
        {"between tiers", two, 25, true, "5"},
        {"equal to a tier", two, 30, true, "8"},
        {"above the last", two, 500, true, "8"},
        {"below the first", two, 9, false, "0"},
        {"equal discounts: only the lower slot", sameDiscount, 25, true, "5"},
        {"a slot not above the standard discount", belowStandard, 15, false, "3"},
        {"above it", belowStandard, 20, true, "6"},
        {"a falling slot is skipped", falling, 25, true, "5"},
        {"zero quantity", two, 0, false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 0.77 is the default ST; with ST_PROGR "N" no hit carries an ST.
        const TierHit hit = tierForQuantity(c.row, c.quantity, m("0.77"), d);
        EXPECT_EQ(hit.found, c.found);
        EXPECT_EQ(hit.discount, m(c.discount));
        EXPECT_FALSE(hit.st.has_value());
    }
}

TEST(TierForQuantity, eachOfEightSlotsCarriesItsOwnST)
{
    core::TDiretivas d = directives();
    d.ST_PROGR = "S";
    const ProductRow row = tieredRow({{10, "1"}, {20, "2"}, {30, "3"}, {40, "4"}, {50, "5"}, {60, "6"}, {70, "7"}, {80, "8"}});
    for (int slot = 0; slot < 8; ++slot) {
        // Quantity 10 × (slot + 1) lands exactly on that slot.
        const TierHit hit = tierForQuantity(row, 10 * (slot + 1), m("0.77"), d);
        EXPECT_TRUE(hit.found);
        EXPECT_EQ(hit.discount, Money::fromInteger(slot + 1));
        EXPECT_EQ(hit.st, Money::fromInteger(slot + 1)) << "slot " << slot + 1;
    }
    // Below every tier the default ST is the answer; "O" gives no ST at all.
    EXPECT_EQ(tierForQuantity(row, 5, m("0.77"), d).st, m("0.77"));
    d.ST_PROGR = "O";
    EXPECT_FALSE(tierForQuantity(row, 70, m("0.77"), d).st.has_value());
}

TEST(TierStrip, columnsLabelsAndTheReachedBand)
{
    core::TDiretivas d = directives();
    d.ST_PROGR = "S";
    d.EXIBE_PRECO_ESCALA = "S";
    d.PRECO_ESCALA_ST = "S";
    ProductRow row = tieredRow({{10, "5"}, {20, "3"}, {30, "8"}});
    const TierStrip strip = buildTierStrip(row, d, true);
    // The 20 tier at 3 % does not improve on 5 %, leaving two columns.
    ASSERT_EQ(strip.columns.size(), 2u);
    EXPECT_EQ(strip.labels, (QStringList{"Qtde >= ", "Desconto", "ST unit.", "Preço+ST"}));
    // Price cells are padded on the left to six characters.
    EXPECT_EQ(strip.columns[0].cells, (QStringList{"10", "5,00", "1,00", " 10,50"}));  // 9.50 + ST 1
    EXPECT_EQ(strip.columns[1].cells, (QStringList{"30", "8,00", "3,00", " 12,20"}));  // 9.20 + ST 3
    EXPECT_EQ(tierStripRowCount(d), 4);

    struct Band { int quantity; int column; };
    for (const Band b : {Band{9, -1}, Band{10, 0}, Band{29, 0}, Band{30, 1}, Band{999, 1}}) {
        // -1 below the first tier; a column stays highlighted until the next tier's quantity is
        // reached.
        EXPECT_EQ(strip.highlightedColumn(b.quantity), b.column) << b.quantity;
    }
    EXPECT_EQ(stripCellStyle(strip, 2, 1, 30), StripCellStyle::Reached);
    EXPECT_EQ(stripCellStyle(strip, 2, 0, 30), StripCellStyle::Label);
    EXPECT_EQ(stripCellStyle(strip, 0, 2, 30), StripCellStyle::Label);
    EXPECT_EQ(stripCellStyle(strip, 1, 1, 30), StripCellStyle::Value);

    // Without ST tiers the price row prices the tier's ST by the product's regime.
    d.ST_PROGR = "N";
    row.ID_TRIBUTACAO = 2;
    // ID_TRIBUTACAO 2 selects regime 2, whose ST is 0, so the price row reads 9,50.
    const TierStrip plain = buildTierStrip(row, d, false);
    EXPECT_EQ(plain.labels, (QStringList{"Qtde >= ", "Desconto", "Preço"}));
    EXPECT_EQ(plain.columns[0].cells, (QStringList{"10", "5,00", "  9,50"}));
    // A row with no tiers gives a strip that is not visible.
    EXPECT_FALSE(buildTierStrip(tieredRow({}), d, false).visible());
}

TEST(TierStrip, aTiersPriceIsTheItemsPriceAtThatTierToTheCent)
{
    // 12.5678 less 5 % is 11.93941, less 7.5 % 11.625215: kept to four places and rounded for
    // display they read 11,94 and 11,63, while an item bought there counts 11,93 and 11,62. The
    // tiers' ST of 1.235 and 2.4999 count 1,23 and 2,49.
    core::TDiretivas d = directives();
    d.EXIBE_PRECO_ESCALA = "S";
    d.PRECO_ESCALA_ST = "S";
    d.USA_ST = "S";
    ProductRow row = tieredRow({{10, "5"}, {20, "7.5"}});
    row.PRECO = m("12.5678");
    row.VLST[0] = m("1.235");
    row.VLST[1] = m("2.4999");
    // The price row adds the ST the item gets there: the tier's with "S", the product's with
    // "O", the local ST at the tier's discount without ST tiers; or it shows the net price alone.
    struct Case { const char* stTiers; const char* priceWithST; };
    row.ST_BKP = m("3.339");
    row.STFIX = m("2.225");
    for (const Case c : {Case{"S", "S"}, Case{"O", "S"}, Case{"N", "S"}, Case{"N", "N"}}) {
        SCOPED_TRACE(c.stTiers);
        d.ST_PROGR = c.stTiers;
        d.PRECO_ESCALA_ST = c.priceWithST;
        const TierStrip strip = buildTierStrip(row, d, true);
        ASSERT_EQ(strip.columns.size(), 2u);
        for (const TierStrip::Column& column : strip.columns) {
            ProductRow typed = row;
            // A copy takes the column's quantity typed as text, so the strip's last cell must read
            // the same as the row priced at that quantity.
            applyTypedQuantity(typed, QString::number(column.quantity), d, true);
            // VRLIQ, with the ST, when the price row adds it; VRUNIT otherwise.
            const Money item = d.PRECO_ESCALA_ST == QLatin1String("S") ? *typed.VRLIQ : *typed.VRUNIT;
            EXPECT_EQ(column.cells.last().trimmed(), platform::os::Formats::twoDecimals(item)) << column.quantity;
        }
    }
    d.PRECO_ESCALA_ST = "S";
    d.ST_PROGR = "S";
    // 1.235 is cut to 1,23, and 11.93 + 1.23 = 13.16.
    EXPECT_EQ(buildTierStrip(row, d, true).columns[0].cells, (QStringList{"10", "5,00", "1,23", " 13,16"}));
}

TEST(TierStrip, typingAQuantityPricesTheRow)
{
    core::TDiretivas d = directives();
    d.ST_PROGR = "N";
    d.USA_ST = "S";
    ProductRow row = tieredRow({{10, "5"}, {30, "8"}});
    row.STFIX = m("1.10");
    row.ST_BKP = m("0.90");
    // " 30 " is trimmed and reaches 8 %: 9.20 plus STFIX 1.10 gives 10.30.
    applyTypedQuantity(row, " 30 ", d, true);
    EXPECT_EQ(row.DESCONTO, m("8"));
    EXPECT_EQ(row.VRUNIT, m("9.20"));
    EXPECT_EQ(row.ST, m("1.10"));
    EXPECT_EQ(row.VRLIQ, m("10.30"));
    applyTypedQuantity(row, "abc", d, true); // not a number: 0, below every tier
    EXPECT_EQ(row.DESCONTO, m("0"));
    // 10.00 + 1.10.
    EXPECT_EQ(row.VRLIQ, m("11.10"));

    // With ST tiers ("S") the tier's own ST becomes the row's fixed ST.
    d.ST_PROGR = "S";
    applyTypedQuantity(row, "12", d, true);
    EXPECT_EQ(row.DESCONTO, m("5"));
    // 12 reaches the 10 tier, slot 0, whose VLST is 1; 9.50 + 1 = 10.50.
    EXPECT_EQ(row.STFIX, m("1"));
    EXPECT_EQ(row.VRLIQ, m("10.50"));
    // "O": the ST stays the product's own.
    d.ST_PROGR = "O";
    applyTypedQuantity(row, "12", d, true);
    // ST_BKP's 0.90 replaces the 1 that the previous call left in STFIX.
    EXPECT_EQ(row.STFIX, m("0.90"));
}

// --- Quantity rules -----------------------------------------------------------------------------

TEST(CheckQuantityRules, limitsAndMultiplesByTable)
{
    struct Case
    {
        const char* name;
        const char* limitRule;
        const char* multipleRule;
        int quantity, maximum, multiple;
        const char* minimum;
        const char* others;
        bool passes;
        InvalidQuantity::Kind kind;
        int limit;
    };
    using K = InvalidQuantity::Kind;
    // The relative limit scales the maximum by other lines over the order minimum: 10 × 1250 / 500
    // = 25, and 10 × 1249.99 / 500 = 24.9998, cut to 24. It never drops below the maximum (400
    // keeps 10), and a minimum of 0 keeps 10. When both rules fail, the limit is the one reported.
    const Case cases[] = {
        {"fixed: at the maximum", "F", "N", 10, 10, 0, "0", "0", true, K::Limit, 0},
        {"fixed: one above", "F", "N", 11, 10, 0, "0", "0", false, K::Limit, 10},
        {"no maximum", "F", "N", 500, 0, 0, "0", "0", true, K::Limit, 0},
        {"quantity 0", "F", "N", 0, 10, 0, "0", "0", true, K::Limit, 0},
        {"rule off", "N", "N", 500, 10, 0, "0", "0", true, K::Limit, 0},
        {"relative: grown to 25", "R", "N", 26, 10, 0, "500.00", "1250.00", false, K::Limit, 25},
        {"relative: 25 passes", "R", "N", 25, 10, 0, "500.00", "1250.00", true, K::Limit, 0},
        {"relative: small order keeps 10", "R", "N", 11, 10, 0, "500.00", "400.00", false, K::Limit, 10},
        {"relative: cut, not rounded", "R", "N", 25, 10, 0, "500.00", "1249.99", false, K::Limit, 24},
        {"relative: minimum 0 keeps the maximum", "R", "N", 11, 10, 0, "0", "1000.00", false, K::Limit, 10},
        {"multiple: 24 of 12", "N", "S", 24, 0, 12, "0", "0", true, K::Multiple, 0},
        {"multiple: 30 of 12", "N", "S", 30, 0, 12, "0", "0", false, K::Multiple, 0},
        {"multiple 1", "N", "S", 7, 0, 1, "0", "0", true, K::Multiple, 0},
        {"multiple 0", "N", "S", 7, 0, 0, "0", "0", true, K::Multiple, 0},
        {"multiple: quantity 0", "N", "S", 0, 0, 12, "0", "0", true, K::Multiple, 0},
        {"multiple rule off", "N", "N", 30, 0, 12, "0", "0", true, K::Multiple, 0},
        {"both broken: the limit speaks", "F", "S", 30, 20, 12, "0", "0", false, K::Limit, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::TDiretivas d = directives();
        d.REGRA_LIMITE_PROD_VENDA = c.limitRule;
        d.REGRA_QTDE_MULT = c.multipleRule;
        QuantityCheck check;
        check.quantity = c.quantity;
        check.maximum = c.maximum;
        check.multiple = c.multiple;
        check.code = "123";
        check.description = " DIPIRONA 500MG ";
        check.orderMinimum = m(c.minimum);
        check.otherLines = m(c.others);
        const auto refusal = checkQuantityRules(check, d);
        // A passing quantity yields no refusal.
        EXPECT_EQ(!refusal, c.passes);
        if (!refusal)
            continue;
        EXPECT_EQ(refusal->kind, c.kind);
        EXPECT_EQ(refusal->typedQuantity, c.quantity);
        if (c.kind == K::Limit) {
            // limit is only compared for limit refusals.
            EXPECT_EQ(refusal->limit, c.limit);
        }
    }
}

TEST(CheckQuantityRules, theDialogsTexts)
{
    core::TDiretivas d = directives();
    d.REGRA_LIMITE_PROD_VENDA = "F";
    d.REGRA_QTDE_MULT = "S";
    QuantityCheck check;
    check.quantity = 11;
    check.maximum = 10;
    check.code = "123";
    check.description = " DIPIRONA ";
    auto refusal = checkQuantityRules(check, d);
    ASSERT_TRUE(refusal);
    // Code, then the trimmed description.
    EXPECT_EQ(refusal->productLine(), "Produto \"123 - DIPIRONA\"");
    EXPECT_EQ(refusal->message(), "Atenção Quantidade Limitada!!!\rPrezado cliente, este item está limitado a \"10\" "
                                  "unidades.\r\rAgradecemos a parceria de sempre!!!");
    EXPECT_EQ(refusal->typedLine(), "Quantidade digitada: \"11\"");

    d.REGRA_LIMITE_PROD_VENDA = "R";
    refusal = checkQuantityRules(check, d);
    EXPECT_TRUE(refusal->message().startsWith("Com o valor atual do pedido você pode comprar apenas\r\"10\" unidades"));

    check.maximum = 0;
    check.quantity = 30;
    check.multiple = 12;
    refusal = checkQuantityRules(check, d);
    EXPECT_EQ(refusal->message(), "Este produto é vendido em quantidade múltiplas de \"12\",\rexemplo: \"12\" ou \"24\" "
                                  "ou \"36\" ou \"48\" e assim por diante.");

    // Created before showInvalidQuantity, so the dialog it raises is recorded.
    platform::ui::ScriptedDialogs dialogs;
    showInvalidQuantity(*refusal);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].caption, "Quantidade inválida!");
    EXPECT_TRUE(dialogs.messages()[0].text.contains("Quantidade digitada: \"30\""));
}

TEST(OrderMinimum, whichMinimumTheOrderUses)
{
    HeaderMinimums h;
    h.condition = m("300");
    h.term = m("450");
    struct Case { const char* tipoMin; const char* greater; const char* expected; };
    // "C" takes the condition's minimum and "P" the term's. REGRA_MINIMO_MAIOR "S" takes the
    // greater of the two, whatever TIPO_MIN says.
    for (const Case c : {Case{"C", "N", "300"}, Case{"P", "N", "450"}, Case{"C", "S", "450"}, Case{"P", "S", "450"}}) {
        core::TDiretivas d = directives();
        d.TIPO_MIN = c.tipoMin;
        d.REGRA_MINIMO_MAIOR = c.greater;
        EXPECT_EQ(orderMinimum(h, d), m(c.expected)) << c.tipoMin << c.greater;
    }
    h.condition = m("-5");
    h.term = m("-1");
    EXPECT_EQ(greaterMinimum(h), Money()); // never below 0
}

// --- Selected product ---------------------------------------------------------------------------

TEST(SelectedProduct, calculatedColumnsOfARow)
{
    core::TDiretivas d = directives();
    d.DIF_PRECO_FABRICA = "S";
    d.USA_ST = "S";
    ProductRow row;
    row.PRECO = m("10.00");
    row.DESCONTO = m("10");
    row.PRECO_FABRICA = m("12.00");
    row.STFIX = m("0.55");
    // 10 less 10 % is 9, which sits 25 % below PRECO_FABRICA 12: (12 − 9) / 12.
    calculateProductRow(row, d, true);
    EXPECT_EQ(row.VRUNIT, m("9"));
    EXPECT_EQ(row.PER_DESC_PRECO_FABRICA, m("25"));
    EXPECT_EQ(row.ST, m("0.55"));
    EXPECT_EQ(row.VRLIQ, m("9.55"));
    calculateProductRow(row, d, false); // the branch does not use ST: both stay empty
    EXPECT_FALSE(row.ST.has_value());
    EXPECT_FALSE(row.VRLIQ.has_value());

    // Parts of a cent: per unit the list shows what the item will count, 9.667 as 9.66 and an
    // ST of 0.4567 as 0.45.
    row.DESCONTO = m("3.33");
    row.STFIX = m("0.4567");
    calculateProductRow(row, d, true);
    EXPECT_EQ(row.VRUNIT, m("9.66"));
    EXPECT_EQ(row.ST, m("0.4567"));
    EXPECT_EQ(row.VRLIQ, m("10.11"));
    // 10.11 = 9.66 + 0.45, the same sum that itemNetWithST gives.
    EXPECT_EQ(*row.VRLIQ, itemNetWithST(row.PRECO, row.DESCONTO, *row.ST));
}

TEST(SelectedProduct, typedQuantityTextAndActiveIngredient)
{
    // A blank text reads as 0; up to six digits pass, with surrounding spaces ignored.
    EXPECT_EQ(typedQuantity("   "), 0);
    EXPECT_EQ(typedQuantity(" 999999 "), 999999);
    EXPECT_EQ(typedQuantity("1234567"), std::nullopt); // refused, never cut to 123456
    EXPECT_EQ(typedQuantity("12a"), std::nullopt);
    // Only the first hyphen goes, leaving its two spaces; later hyphens stay, as TRI-HIDRATADA
    // below also shows.
    EXPECT_EQ(activeIngredientText("DIPIRONA - SODICA - 500"), "DIPIRONA  SODICA - 500");
}

TEST(SelectedProduct, theDetailAreaOfTheSelectedRow)
{
    struct Case
    {
        const char* name;
        const char* showValidity;
        const char* rowShows;
        const char* expired;
        int tiers;
        bool validityShown;
        bool red;
        double width;
    };
    // Validity shows only when both EXIBE_VALIDADE_PRODUTO and the row's EXIBEVALIDADE are "S",
    // and reads as expired only then. The width factor narrows from 0.86 as tiers appear, down to
    // 0.5 at five.
    const Case cases[] = {
        {"nothing but the names", "S", "N", "N", 0, false, false, 0.86},
        {"a strip", "N", "S", "N", 2, false, false, 0.7},
        {"validity alone", "S", "S", "N", 0, true, false, 0.86},
        {"expired, with a small strip", "S", "S", "S", 4, true, true, 0.6},
        {"with five tiers or more", "S", "S", "N", 5, true, false, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::TDiretivas d = directives();
        d.EXIBE_VALIDADE_PRODUTO = c.showValidity;
        d.TIPO_PROGR = "P";
        d.TIPO_UNID_PROD = "N";
        ProductRow row;
        row.CODIGO = "77";
        row.principio = "AMOXICILINA - TRI-HIDRATADA";
        row.REFERENCIA = "AMOXIL";
        row.EXIBEVALIDADE = c.rowShows;
        row.VENCIDO = c.expired;
        row.VALIDADEPROD = "31/12/2026";
        row.PRECO = m("10.00");
        row.qtde.fill(-1);
        for (int n = 0; n < c.tiers; ++n) {
            row.qtde[std::size_t(n)] = 10 * (n + 1);
            row.desc[std::size_t(n)] = Money::fromInteger(n + 1);
        }
        ProductRowStore store;
        store.replaceRows({row});
        SelectedProduct selected(d, store, nullptr, nullptr);
        const auto detail = selected.selectionMoved();
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->activeIngredient, "AMOXICILINA  TRI-HIDRATADA");
        EXPECT_EQ(detail->reference, "AMOXIL");
        EXPECT_EQ(detail->validityShown, c.validityShown);
        EXPECT_EQ(detail->validityExpired, c.validityShown && c.red);
        // Doubles are compared exactly, so the factor must come out as these very literals.
        EXPECT_EQ(detail->princRefWidthFactor, c.width);
        EXPECT_EQ(int(detail->strip.columns.size()), c.tiers);
    }
    ProductRowStore empty;
    // An empty store has no selected row, so no detail is returned.
    EXPECT_FALSE(SelectedProduct(directives(), empty, nullptr, nullptr).selectionMoved());
}
