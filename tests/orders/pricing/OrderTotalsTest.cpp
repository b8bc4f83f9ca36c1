/*
 * Checks the pure totals functions of order pricing on a hand-worked five-item order, with no
 * database. sumItems takes the items, a header of minimums and the directives, fills the product
 * lines passed to it and returns the totals. footerLabels, buildLineTotalsGrid and
 * lineTotalsGridFor then turn those totals into footer text, colour and a per-line grid. The cases
 * vary SEPARA_LINHA, PRAZO_LINHA and the header's flags to choose how totals are summed and which
 * minimum applies.
 */
#include "core/directives/TDiretivas.h"
#include "orders/pricing/OrderTotals.h"

#include <gtest/gtest.h>

using namespace orders::pricing;

namespace {

// Literals here use a dot for decimals, unlike the comma-formatted labels the tests compare
// against.
Money m(const char* text)
{
    return *Money::parsePlain(QString::fromLatin1(text));
}

// The demo order, by hand (net unit prices truncated to cents, ST per unit):
//   A  10.00 less 3.33 % (9.66), 3 units, line 1, ST 1.2345 (1.23):  28.98 | with ST  32.67
//   B  10.00 less 3.33 % (9.66), 7 units, line 1, ST 1.2345 (1.23):  67.62 | with ST  76.23
//   C   4.35,                    12 units, line 2:              52.20 | with ST  52.20
//   D 1234.56 less 12.5 % (1080.24), 1 unit, line 3:      in no line's total when split
//   E   0.99 less 50 % (0.49),  2 units, no line (0):  line 1:  0.98 | with ST   0.98
// The ST counts cut to cents, as in every total of an order.
// Split by line: line 1 97.58, with ST 109.88; line 2 52.20; 5 items, 25 units.
// Not split: one total of every item, 1230.02, with ST 1242.32.
std::vector<TotalsItem> demoOrder()
{
    // The fields are units, unit price, discount percent, ST per unit and line, in that order. Not
    // split, the total is 28.98 + 67.62 + 52.20 + 1080.24 + 0.98 = 1230.02. The ST adds 3 × 1.23 +
    // 7 × 1.23 = 12.30, giving 1242.32.
    return {
        {3, m("10.00"), m("3.33"), m("1.2345"), 1},
        {7, m("10.00"), m("3.33"), m("1.2345"), 1},
        {12, m("4.35"), m("0"), m("0"), 2},
        {1, m("1234.56"), m("12.5"), m("0"), 3},
        {2, m("0.99"), m("50"), m("0"), 0},
    };
}

// With these directives the plain way's minimum comes out as the condition's 300.00, not the
// term's 450.00.
core::TDiretivas withST()
{
    core::TDiretivas d = core::defaultDirectives();
    d.USA_ST = "S";
    d.SEPARA_LINHA = "N";
    d.TIPO_MIN = "C";
    d.REGRA_MINIMO_MAIOR = "N";
    return d;
}

TotalsHeader header()
{
    TotalsHeader h;
    h.minimums.condition = m("300.00");
    h.minimums.term = m("450.00");
    h.minimums.termLine1 = m("100.00");
    h.minimums.termLine2 = m("50.00");
    h.minimums.term2Line2 = m("60.00");
    return h;
}

} // namespace

TEST(OrderTotals, theDemoOrderByHand)
{
    std::vector<ProductLine> lines;
    const OrderTotals t = sumItems(demoOrder(), header(), withST(), lines);
    EXPECT_EQ(t.way, TotalsWay::Plain);
    EXPECT_EQ(t.items, 5);
    EXPECT_EQ(t.units, 25);
    EXPECT_EQ(t.minimum, m("300.00"));
    EXPECT_EQ(t.total1, m("1230.02"));
    EXPECT_EQ(t.totalST1, m("1242.32"));
    EXPECT_EQ(t.total2, Money());
    EXPECT_EQ(t.totalST2, Money());

    // Amounts are right-aligned to the widest one, 1.230,02, so 300,00 gets extra spaces. A total
    // at or above the minimum is not bold.
    const FooterLabels f = footerLabels(t, withST());
    EXPECT_EQ(f.quantities, "Itens...:  5\rUnidades: 25");
    EXPECT_EQ(f.minimum, " Mínimo s/ ST: R$   300,00");
    EXPECT_EQ(f.total, " Total  s/ ST: R$ 1.230,02");
    EXPECT_EQ(f.totalST, " Total  c/ ST: R$ 1.242,32");
    EXPECT_FALSE(f.totalBold);
}

TEST(OrderTotals, lineRoutingByWay)
{
    struct Case
    {
        const char* name;
        const char* split;
        const char* termLines;
        bool lineMinimumOff;
        bool twoTerms;
        TotalsWay way;
        const char *minimum, *minimum2, *total1, *totalST1, *total2;
    };
    const Case cases[] = {
        {"no split: every line in one total", "N", "N", false, false, TotalsWay::Plain, "300", "0", "1230.02", "1242.32", "0"},
        {"minimums off: line 2 joins", "S", "S", true, false, TotalsWay::Plain, "300", "0", "149.78", "162.08", "52.20"},
        {"term line minimums", "S", "S", false, false, TotalsWay::TermLines, "100", "50", "97.58", "109.88", "52.20"},
        {"second term's line 2", "O", "O", false, true, TotalsWay::TermLines, "100", "60", "97.58", "109.88", "52.20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::TDiretivas d = withST();
        d.SEPARA_LINHA = c.split;
        d.PRAZO_LINHA = c.termLines;
        TotalsHeader h = header();
        h.lineMinimumOff = c.lineMinimumOff;
        h.twoTermMode = c.twoTerms;
        std::vector<ProductLine> lines{{1, "LINHA A", m("9"), m("9"), m("9")}, {2, "LINHA B", {}, {}, {}},
                                       {3, "LINHA C", m("7"), m("7"), m("7")}};
        const OrderTotals t = sumItems(demoOrder(), h, d, lines);
        EXPECT_EQ(t.way, c.way);
        EXPECT_EQ(t.items, 5);
        EXPECT_EQ(t.units, 25);
        EXPECT_EQ(t.minimum, m(c.minimum));
        EXPECT_EQ(t.minimum2, m(c.minimum2));
        EXPECT_EQ(t.total1, m(c.total1));
        EXPECT_EQ(t.totalST1, m(c.totalST1));
        EXPECT_EQ(t.total2, m(c.total2));
        if (c.way != TotalsWay::TermLines)
            continue;
        EXPECT_EQ(lines[0].minimum, m(c.minimum));
        EXPECT_EQ(lines[0].total, m("97.58"));
        EXPECT_EQ(lines[1].minimum, m(c.minimum2));
        EXPECT_EQ(lines[1].totalST, m("52.20"));
        EXPECT_EQ(lines[2].total, Money()); // every other line starts from 0
    }
}

TEST(OrderTotals, footerColourAtTheMinimum)
{
    // A total at the minimum is plain and one cent below it is bold. With FONTE_CLARA_RODAPE S the
    // colours are orange below and white at or above. O keeps red below but white at or above, and
    // N gives red or black.
    struct Case { const char* total; const char* light; bool bold; FooterColour colour; };
    const Case cases[] = {
        {"300.00", "N", false, FooterColour::Black}, {"299.99", "N", true, FooterColour::Red},
        {"299.99", "S", true, FooterColour::Orange}, {"299.99", "O", true, FooterColour::Red},
        {"300.00", "S", false, FooterColour::White}, {"300.00", "O", false, FooterColour::White},
    };
    for (const Case& c : cases) {
        core::TDiretivas d = core::defaultDirectives();
        d.USA_ST = "N";
        d.FONTE_CLARA_RODAPE = c.light;
        OrderTotals t;
        t.minimum = m("300.00");
        t.total1 = m(c.total);
        const FooterLabels f = footerLabels(t, d);
        EXPECT_EQ(f.totalBold, c.bold) << c.total << c.light;
        EXPECT_EQ(f.totalColour, c.colour) << c.total << c.light;
        EXPECT_EQ(f.minimum, " Mínimo: R$ 300,00");
        EXPECT_TRUE(f.totalST.isEmpty());
    }
    // Both counts are right-aligned to the wider one, here the three digits of 120.
    EXPECT_EQ(quantitiesText(5, 120), "Itens...:   5\rUnidades: 120");
}

TEST(OrderTotals, lineGridHighlightComesFromTheAmounts)
{
    core::TDiretivas d = withST();
    d.SEPARA_LINHA = "S";
    // Line A's totals pass its minimum and line B's stay below it. Only B's s/ST cell is therefore
    // highlighted, and line C, having no total, gets no column.
    const std::vector<ProductLine> lines{
        {1, "LINHA A", m("1000000.00"), m("1234567.89"), m("1234600.00")},
        {2, "LINHA B", m("2000000.00"), m("1234567.89"), m("1234567.89")},
        {3, "LINHA C", m("10.00"), m("0"), m("0")}, // no total: no column
    };
    // Cells are addressed column first: column 0 holds the labels and row 2 the total without ST.
    const LineTotalsGrid grid = buildLineTotalsGrid(true, true, false, m("300"), {}, {}, lines, d);
    EXPECT_FALSE(grid.compact);
    EXPECT_EQ(grid.rowCount, 4);
    ASSERT_EQ(grid.columns.size(), 3u);
    EXPECT_EQ(grid.columns[0], (QStringList{"Linha", "Mínimo", "Tot. s/ST", "Tot. c/ST"}));
    EXPECT_EQ(grid.columns[1], (QStringList{"LINHA A", "R$ 1.000.000,00", "R$ 1.234.567,89", "R$ 1.234.600,00"}));
    EXPECT_FALSE(grid.highlighted(1, 2));
    EXPECT_TRUE(grid.highlighted(2, 2));
    EXPECT_FALSE(grid.highlighted(2, 1));

    const LineTotalsGrid none = buildLineTotalsGrid(true, true, false, {}, {}, {}, {lines[2]}, d);
    EXPECT_EQ(none.columns.size(), 1u); // the label column only

    // Compact, with the term lookup empty: the minimum shows as 0 and nothing is below it.
    TotalsHeader h = header();
    h.lineMinimumOff = true;
    h.minimums.termShown = false;
    OrderTotals t;
    t.minimum = m("300");
    t.total1 = m("97.58");
    t.totalST1 = m("109.925");
    const LineTotalsGrid compact = lineTotalsGridFor(t, h, lines, d);
    EXPECT_TRUE(compact.compact);
    EXPECT_EQ(compact.cell(0, 1), "R$ 0,00");
    EXPECT_EQ(compact.cell(2, 1), "R$ 109,93");
    EXPECT_FALSE(compact.highlighted(1, 1));
    h.minimums.termShown = true;
    EXPECT_TRUE(lineTotalsGridFor(t, h, lines, d).highlighted(1, 1));
}
