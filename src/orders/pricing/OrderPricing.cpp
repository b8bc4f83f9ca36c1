/*
 * Holds the pricing state of an open order window around an OrderSession. The constructor loads
 * the product lines and builds a TierLoader and a TotalsCalculator on the session's connection and
 * transaction. headerMinimums reads the minimums from the session's header lists and from
 * COND_PRAZO, and totalsHeader, orderMinimum and selectedProductContext build on it. recalcTotals
 * passes the items through the calculator and formats the footer from the result. attach gives a
 * QueryProducts callbacks that capture this, so this object must outlive the query's use of them.
 */
#include "orders/pricing/OrderPricing.h"

#include "orders/OrderSession.h"
#include "orders/pricing/ProgressiveTiers.h"
#include "orders/products/QueryProducts.h"
#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"

namespace orders::pricing {

namespace {

// MINIMO of the header list's row with the chosen key; 0 when nothing is chosen.
Money listMinimum(OrderSession& session, HeaderRow row, const QString& keyField)
{
    // A minimum is read only when the header row has a chosen value and the row exists. Otherwise
    // the result is 0.
    const std::optional<int> key = session.rowValue(row);
    if (!key || !session.rowExists(row))
        return {};
    platform::db::DataSet& list = session.list(row);
    // locate positions the list on the chosen key, and findField then reads MINIMO from that row.
    // A closed or empty list, or a key it does not hold, gives 0.
    if (!list.isOpen() || list.isEmpty() || !list.locate(keyField, platform::db::Value{std::int64_t(*key)}))
        return {};
    const auto field = list.findField(QStringLiteral("MINIMO"));
    // A null or missing MINIMO counts as 0.
    return field && !field->isNull() ? field->asMoney() : Money();
}

} // namespace

OrderPricing::OrderPricing(OrderSession& session, std::function<QString(platform::os::Money)> encipher)
    : m_session(session)
{
    // Branch -1 takes every line through the query's second UNION part. The list stays empty when
    // the order is not split by line.
    m_lines = loadProductLines(session.db(), session.Sessao(), session.directives(), -1);
    m_tiers = std::make_unique<TierLoader>(session.db(), session.Sessao(), session.directives(), std::move(encipher));
    m_totals = std::make_unique<TotalsCalculator>(session.db(), session.Sessao(), session.directives());
}

OrderPricing::~OrderPricing() = default;

QString OrderPricing::lineName(int code) const
{
    // The loop does not stop at a match, so a code listed twice gives the name of its last entry.
    QString name;
    for (const ProductLine& line : m_lines)
        if (line.code == code)
            name = line.name;
    return name;
}

HeaderMinimums OrderPricing::headerMinimums()
{
    HeaderMinimums h;
    h.condition = listMinimum(m_session, HeaderRow::Condition, QStringLiteral("ID"));
    h.term = listMinimum(m_session, HeaderRow::Term, QStringLiteral("ID_PZ"));
    h.termShown = !m_session.rowText(HeaderRow::Term).isEmpty();
    // Outside two-term mode the second term counts as shown, whatever its text.
    h.term2Shown = !m_session.twoTermMode() || !m_session.rowText(HeaderRow::Term2).isEmpty();
    const std::optional<int> condition = m_session.rowValue(HeaderRow::Condition);
    // Without a condition, COND_PRAZO cannot be keyed, so only the list minimums are filled in.
    if (!condition)
        return h;
    platform::db::Statement lineMinimums(
        m_session.db(), m_session.Sessao(),
        QStringLiteral("SELECT MINIMO_LINHA1, MINIMO_LINHA2 FROM COND_PRAZO WHERE COD_COND = :COD_COND AND ID_PRAZO = :ID_PRAZO"));
    // One statement serves both terms. Its parameters are rebound on every call, and it is closed
    // after each read so that the next execute runs afresh. A null column leaves its minimum at 0,
    // and a null pointer skips that column.
    const auto read = [&](HeaderRow row, Money* line1, Money* line2) {
        const std::optional<int> term = m_session.rowValue(row);
        if (!term)
            return;
        lineMinimums.params().byName("COD_COND").setInteger(*condition);
        lineMinimums.params().byName("ID_PRAZO").setInteger(*term);
        m_session.Sessao().startIfNeeded();
        lineMinimums.execute();
        if (!lineMinimums.eof()) {
            if (line1 && !lineMinimums.field(0).isNull())
                *line1 = lineMinimums.field(0).asMoney();
            if (line2 && !lineMinimums.field(1).isNull())
                *line2 = lineMinimums.field(1).asMoney();
        }
        lineMinimums.close();
    };
    read(HeaderRow::Term, &h.termLine1, &h.termLine2);
    if (m_session.twoTermMode())
        read(HeaderRow::Term2, nullptr, &h.term2Line2);
    return h;
}

TotalsHeader OrderPricing::totalsHeader()
{
    TotalsHeader t;
    t.minimums = headerMinimums();
    t.lineMinimumOff = m_session.LineMinimumOff;
    t.twoTermMode = m_session.twoTermMode();
    t.orderKey = m_session.orderKey();
    // Header values the session lacks become 0 in the totals header.
    t.customer = m_session.rowValue(HeaderRow::Customer).value_or(0);
    t.branch = m_session.rowValue(HeaderRow::Branch).value_or(0);
    t.condition = m_session.rowValue(HeaderRow::Condition).value_or(0);
    t.term = m_session.rowValue(HeaderRow::Term).value_or(0);
    return t;
}

Money OrderPricing::orderMinimum()
{
    return pricing::orderMinimum(headerMinimums(), m_session.directives());
}

TierRequest OrderPricing::tierRequest()
{
    TierRequest r;
    r.customer = m_session.rowValue(HeaderRow::Customer).value_or(0);
    r.branch = m_session.rowValue(HeaderRow::Branch).value_or(0);
    r.condition = m_session.rowValue(HeaderRow::Condition).value_or(0);
    r.term = m_session.rowValue(HeaderRow::Term).value_or(0);
    return r;
}

void OrderPricing::attach(QueryProducts& query)
{
    // Both callbacks capture this and reach m_tiers through it.
    query.resetTierCache = [this] { m_tiers->resetCache(); };
    query.loadProgressiveTiers = [this](ProductRow& row) {
        TierRequest request = tierRequest();
        request.product = row.CODIGO.toInt();
        request.stock = row.ESTOQUE;
        request.startDiscount = row.DESCTOPADR;
        // Each row is loaded first with the flags (true, false). A row that already has a quantity
        // gets a second load with (false, false).
        m_tiers->loadRow(row, request, true, false);
        // A product the order holds gets its tiers now, so that the list prices its quantity.
        if (row.QTDE > 0)
            m_tiers->loadRow(row, request, false, false);
    };
}

SelectedProduct::Context OrderPricing::selectedProductContext()
{
    SelectedProduct::Context c;
    c.header = tierRequest();
    // Whether the branch uses ST comes from the session's flag and is not read from the database
    // again.
    c.branchUsesST = m_session.BranchUsesST;
    c.orderMinimum = orderMinimum();
    return c;
}

OrderPricing::Footer OrderPricing::recalcTotals(const std::vector<TotalsItem>& items)
{
    const core::TDiretivas& d = m_session.directives();
    // totalsHeader calls headerMinimums, so each recalculation reads the header lists and
    // COND_PRAZO anew.
    const TotalsHeader header = totalsHeader();
    Footer footer;
    // recalc can rewrite the minimums and totals held in m_lines. The grid below reads those
    // rewritten amounts.
    footer.totals = m_totals->recalc(items, header, m_lines);
    footer.labels = footerLabels(footer.totals, d);
    if (isSOrO(d.SEPARA_LINHA))
        footer.grid = lineTotalsGridFor(footer.totals, header, m_lines, d);
    // Only an exact "S" refreshes the instalments. An "O" does not.
    footer.refreshInstallments = d.EXIBE_PARCELAS == QLatin1String("S");
    return footer;
}

OrderPricing::Footer OrderPricing::recalcTotals()
{
    // Reads the order's stored items from PEDIDO_ITEM, joined to TMP_PEDIDO_ITEM.
    return recalcTotals(readTotalsItems(m_session.db(), m_session.Sessao(), m_session.orderKey()));
}

} // namespace orders::pricing
