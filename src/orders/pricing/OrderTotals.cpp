/*
 * Builds the totals and footer of an order. loadProductLines and readTotalsItems read the product
 * lines and the items from the database. totalsWay picks one of three ways of totalling. sumItems
 * is pure over the items, while TotalsCalculator::recalc calls SP_GET_INFO_LINHA once per line for
 * ProcedureLines and otherwise defers to sumItems. The ProductLine vector is passed by reference;
 * TermLines and ProcedureLines rewrite its amounts in place, and lineTotalsGridFor later reads
 * those amounts. footerLabels and buildLineTotalsGrid only format totals that are already
 * computed.
 */
#include "orders/pricing/OrderTotals.h"

#include "core/schema/ProcedureCatalogue.h"
#include "orders/pricing/PriceMath.h"
#include "orders/pricing/ProgressiveTiers.h"
#include "platform/db/Statement.h"
#include "platform/os/Formats.h"

#include <algorithm>

namespace orders::pricing {

using platform::db::Statement;
using platform::os::Formats;

namespace {

bool splitByLine(const core::TDiretivas& d)
{
    return isSOrO(d.SEPARA_LINHA);
}

// A null amount counts as 0.
Money moneyOf(const platform::db::Field& f)
{
    return f.isNull() ? Money() : f.asMoney();
}

QString reais(Money value)
{
    return Formats::formatFloat(u"R$ ###,##0.00", value);
}

} // namespace

std::vector<ProductLine> loadProductLines(platform::db::Connection& db, platform::db::Transaction& sessao,
                                          const core::TDiretivas& directives, int branch)
{
    std::vector<ProductLine> lines;
    // When the order is not split by line, nothing is queried.
    if (!splitByLine(directives))
        return lines;
    // The first part gives the branch's lines. The second part gives every line only when the
    // branch is -1. UNION drops rows that both parts return.
    Statement query(db, sessao,
                    QStringLiteral("SELECT L.CDLINHA,TRIM(L.NOME)NOME FROM LINHA L JOIN LINHA_FILIAL LF ON "
                                   "(LF.CDLINHA=L.CDLINHA)AND (LF.CD_FIL=:P_EMPRESA)UNION SELECT L.CDLINHA,TRIM(L.NOME)NOME "
                                   "FROM LINHA L WHERE (:P_EMPRESA=-1)"));
    query.params().byName("P_EMPRESA").setInteger(branch);
    sessao.startIfNeeded();
    for (query.execute(); !query.eof(); query.next()) {
        ProductLine line;
        line.code = query.field(0).isNull() ? 0 : query.field(0).asInteger();
        line.name = query.field(1).isNull() ? QString() : query.field(1).asString();
        lines.push_back(line);
    }
    return lines;
}

std::vector<TotalsItem> readTotalsItems(platform::db::Connection& db, platform::db::Transaction& sessao,
                                        const QString& orderKey)
{
    // The price and discount come from the item's TMP_PEDIDO_ITEM row when the keys match, the
    // unit defaults to UN and I.CPRECO is not null; otherwise they come from the item itself. A
    // product without a line gets CDLINHA 0.
    Statement query(db, sessao, QStringLiteral(
        "SELECT COALESCE(I.QTDE, 0), COALESCE(T.PRECO, I.PRECO, 0), COALESCE(T.DESCONTO, I.DESCONTO, 0), "
        "COALESCE(I.ST, 0), COALESCE(P.CDLINHA, 0) "
        "FROM PEDIDO_ITEM I "
        "LEFT JOIN TMP_PEDIDO_ITEM T ON T.ID_PEDIDO = I.ID_PEDIDO AND T.CD_PROD = I.CD_PROD "
        " AND T.CD_KIT = I.CD_KIT AND T.BONIFICADO = I.BONIFICADO "
        " AND T.UNIDADE = COALESCE(I.UNIDADE, 'UN') AND I.CPRECO IS NOT NULL "
        "LEFT JOIN PRODUTO P ON P.COD_PROD = I.CD_PROD "
        "WHERE I.ID_PEDIDO = :ID_PEDIDO ORDER BY I.DT, I.CD_PROD, I.CD_KIT, I.BONIFICADO"));
    query.params().byName("ID_PEDIDO").setString(orderKey);
    sessao.startIfNeeded();
    std::vector<TotalsItem> items;
    for (query.execute(); !query.eof(); query.next()) {
        TotalsItem item;
        item.QTDE = query.field(0).asInteger();
        item.PRECO = moneyOf(query.field(1));
        item.DESCONTO = moneyOf(query.field(2));
        item.ST = moneyOf(query.field(3));
        item.CDLINHA = query.field(4).asInteger();
        items.push_back(item);
    }
    return items;
}

TotalsWay totalsWay(const core::TDiretivas& d, bool lineMinimumOff)
{
    // The result is Plain when the order is not split or the line minimums are off. Otherwise it
    // is TermLines when PRAZO_LINHA is S or O, and ProcedureLines in every other case.
    if (!splitByLine(d) || lineMinimumOff)
        return TotalsWay::Plain;
    return isSOrO(d.PRAZO_LINHA) ? TotalsWay::TermLines : TotalsWay::ProcedureLines;
}

namespace {

void walkItems(const std::vector<TotalsItem>& items, const core::TDiretivas& d, OrderTotals& t)
{
    const bool withST = isSOrO(d.USA_ST);
    // An order that is not split by product line has one total: every item counts in it,
    // whatever its line (a product of line 2 or 3 used to vanish from the footer).
    const bool oneTotal = !splitByLine(d);
    for (const TotalsItem& item : items) {
        t.items += 1;
        t.units += item.QTDE;
        const int line = oneTotal ? 1 : item.CDLINHA;
        Money* total = line <= 1 ? &t.total1 : line == 2 ? &t.total2 : nullptr;
        Money* totalST = line <= 1 ? &t.totalST1 : line == 2 ? &t.totalST2 : nullptr;
        if (!total)
            continue;
        *total += itemSubtotal(item.QTDE, item.PRECO, item.DESCONTO, item.ST, false);
        if (withST)
            *totalST += itemSubtotal(item.QTDE, item.PRECO, item.DESCONTO, item.ST, true);
    }
}

OrderTotals startTotals(const TotalsHeader& header, const core::TDiretivas& d)
{
    OrderTotals t;
    t.way = totalsWay(d, header.lineMinimumOff);
    // The general order minimum, which TermLines replaces with the term's line minimums.
    t.minimum = orderMinimum(header.minimums, d);
    return t;
}

} // namespace

OrderTotals sumItems(const std::vector<TotalsItem>& items, const TotalsHeader& header, const core::TDiretivas& d,
                     std::vector<ProductLine>& lines)
{
    OrderTotals t = startTotals(header, d);
    if (t.way == TotalsWay::TermLines) {
        t.minimum = header.minimums.termLine1;
        t.minimum2 = header.twoTermMode ? header.minimums.term2Line2 : header.minimums.termLine2;
        walkItems(items, d, t);
        for (ProductLine& line : lines) {
            // Every line is reset first, so a line other than 1 or 2 ends with all amounts at 0.
            line.minimum = line.total = line.totalST = Money();
            if (line.code == 1) {
                line.minimum = t.minimum;
                line.total = t.total1;
                line.totalST = t.totalST1;
            } else if (line.code == 2) {
                line.minimum = t.minimum2;
                line.total = t.total2;
                line.totalST = t.totalST2;
            }
        }
        return t;
    }
    walkItems(items, d, t);
    if (header.lineMinimumOff) {
        t.total1 += t.total2;
        t.totalST1 += t.totalST2;
    }
    return t;
}

TotalsCalculator::TotalsCalculator(platform::db::Connection& db, platform::db::Transaction& sessao,
                                   const core::TDiretivas& directives)
    : m_sessao(sessao), m_directives(directives)
{
    // Prepared once here and re-executed for each line in recalc.
    m_lineInfo = std::make_unique<Statement>(
        db, sessao, core::procedureContract(core::Procedure::SP_GET_INFO_LINHA).selectAll());
}

TotalsCalculator::~TotalsCalculator() = default;

OrderTotals TotalsCalculator::recalc(const std::vector<TotalsItem>& items, const TotalsHeader& header,
                                     std::vector<ProductLine>& lines)
{
    const core::TDiretivas& d = m_directives;
    if (totalsWay(d, header.lineMinimumOff) != TotalsWay::ProcedureLines)
        return sumItems(items, header, d, lines);
    // In this way the totals stay in the lines. total1, total2 and their ST amounts in t remain 0,
    // and only items, units and the minimum are filled in.
    OrderTotals t = startTotals(header, d);
    const bool withST = isSOrO(d.USA_ST);
    m_sessao.startIfNeeded();
    for (ProductLine& line : lines) {
        // Only the totals are reset. When the procedure returns no positive TOTAL, line.minimum
        // keeps its earlier value.
        line.total = line.totalST = Money();
        auto& p = m_lineInfo->params();
        p.byName("P_PEDIDO").setString(header.orderKey);
        p.byName("P_LINHA").setInteger(line.code);
        p.byName("P_COND_MINIMO").setString(d.TIPO_MIN);
        p.byName("P_CLI").setInteger(header.customer);
        p.byName("P_FIL").setInteger(header.branch);
        p.byName("P_COND").setInteger(header.condition);
        p.byName("P_PRAZO").setInteger(header.term);
        m_lineInfo->execute();
        if (!m_lineInfo->eof() && moneyOf(m_lineInfo->fieldByName("TOTAL")) > Money()) {
            t.items += m_lineInfo->fieldByName("TITEM").asInteger();
            t.units += m_lineInfo->fieldByName("TUNI").asInteger();
            line.minimum = moneyOf(m_lineInfo->fieldByName("MINIMO"));
            line.total = moneyOf(m_lineInfo->fieldByName("TOTAL"));
            line.totalST = withST ? moneyOf(m_lineInfo->fieldByName("TOTAL_ST")) : Money();
        }
        // Closed so that the next line's execute starts a new result.
        m_lineInfo->close();
    }
    return t;
}

QString quantitiesText(int items, int units)
{
    const QString a = QString::number(items);
    const QString b = QString::number(units);
    const qsizetype width = std::max(a.size(), b.size());
    // The two numbers are padded to the wider one. For 3 items and 120 units this gives "Itens...:
    // 3" and "Unidades: 120".
    return QStringLiteral("Itens...: ") + a.rightJustified(width) + QStringLiteral("\rUnidades: ") +
           b.rightJustified(width);
}

FooterLabels footerLabels(const OrderTotals& t, const core::TDiretivas& d)
{
    FooterLabels labels;
    labels.quantities = quantitiesText(t.items, t.units);
    const bool withST = isSOrO(d.USA_ST);
    QString m = Formats::formatFloat(u"###,##0.00", t.minimum);
    QString total = Formats::formatFloat(u"###,##0.00", t.total1);
    QString totalST = withST ? Formats::formatFloat(u"###,##0.00", t.totalST1) : QString();
    // The amounts are padded to the widest so they line up. A 5-character minimum next to an
    // 8-character total gets three leading spaces.
    const qsizetype width = std::max({m.size(), total.size(), totalST.size()});
    m = m.rightJustified(width);
    total = total.rightJustified(width);
    if (withST) {
        totalST = totalST.rightJustified(width);
        labels.minimum = QStringLiteral(" Mínimo s/ ST: R$ ") + m;
        labels.total = QStringLiteral(" Total  s/ ST: R$ ") + total;
        labels.totalST = QStringLiteral(" Total  c/ ST: R$ ") + totalST;
    } else {
        labels.minimum = QStringLiteral(" Mínimo: R$ ") + m;
        labels.total = QStringLiteral(" Total.: R$ ") + total;
    }
    // Below the minimum the total is bold, orange only for an exact "S" and red otherwise. When
    // the minimum is reached, an "O" gives white, just as "S" does.
    if (t.total1 < t.minimum) {
        labels.totalBold = true;
        labels.totalColour = d.FONTE_CLARA_RODAPE == QLatin1String("S") ? FooterColour::Orange : FooterColour::Red;
    } else {
        labels.totalColour = isSOrO(d.FONTE_CLARA_RODAPE) ? FooterColour::White : FooterColour::Black;
    }
    return labels;
}

QString LineTotalsGrid::cell(int column, int row) const
{
    // An out-of-range column or row gives an empty text.
    if (column < 0 || column >= int(columns.size()) || row < 0 || row >= columns[std::size_t(column)].size())
        return {};
    return columns[std::size_t(column)][row];
}

LineTotalsGrid buildLineTotalsGrid(bool separate, bool useST, bool lineMinimumOff, Money min1, Money total1,
                                   Money totalST1, const std::vector<ProductLine>& lines, const core::TDiretivas& d)
{
    LineTotalsGrid grid;
    // The compact grid has two rows, the labels and the amounts. Cell (1, 1) holds the total, the
    // cell marked when it is below the minimum.
    if (!separate || lineMinimumOff) {
        grid.compact = true;
        grid.rowCount = 2;
        grid.columns.push_back({QStringLiteral("Mínimo"), reais(min1)});
        grid.columns.push_back({useST ? QStringLiteral("Tot. s/ST") : QStringLiteral("Total"), reais(total1)});
        if (useST)
            grid.columns.push_back({QStringLiteral("Tot. c/ST"), reais(totalST1)});
        if (min1 > total1)
            grid.belowMinimum.insert({1, 1});
        return grid;
    }
    // The full grid decides on the ST column from USA_ST in the directives, not from useST.
    const bool withST = isSOrO(d.USA_ST);
    grid.rowCount = withST ? 4 : 3;
    // Column 0 holds the row labels. Each listed line adds one column, with its total in row 2.
    QStringList labels{QStringLiteral("Linha"), QStringLiteral("Mínimo"), QStringLiteral("Total")};
    if (withST) {
        labels[2] = QStringLiteral("Tot. s/ST");
        labels << QStringLiteral("Tot. c/ST");
    }
    grid.columns.push_back(labels);
    for (const ProductLine& line : lines) {
        // Lines without a positive total get no column.
        if (!(line.total > Money()))
            continue;
        QStringList cells{line.name, reais(line.minimum), reais(line.total)};
        if (withST)
            cells << reais(line.totalST);
        grid.columns.push_back(cells);
        if (line.minimum > line.total)
            grid.belowMinimum.insert({int(grid.columns.size()) - 1, 2});
    }
    return grid;
}

LineTotalsGrid lineTotalsGridFor(const OrderTotals& t, const TotalsHeader& header, const std::vector<ProductLine>& lines,
                                 const core::TDiretivas& d)
{
    // The minimum shows as 0 when the term lookup shows no term. separate is always true here.
    const Money min1 = header.minimums.termShown ? t.minimum : Money();
    return buildLineTotalsGrid(true, isSOrO(d.USA_ST), header.lineMinimumOff, min1, t.total1, t.totalST1, lines, d);
}

} // namespace orders::pricing
