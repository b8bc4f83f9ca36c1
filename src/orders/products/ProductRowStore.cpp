/*
 * Keeps the rows of the last successful query in a deque, the twin, and the list as a vector of
 * indexes into it. Sorting, filtering and appending therefore only rearrange indexes, and each row
 * stays where it is. A fill runs startRows, then newRow for each row, then showAddedRows for each
 * group, and ends with finishRows; replaceRows does a fill in one call. Changes to the view are
 * announced through onReset or the pair of append notices.
 */
#include "orders/products/ProductRowStore.h"

#include <algorithm>
#include <iterator>

namespace orders {

void ProductRowStore::moveTo(int i)
{
    // An index out of range, or the row that is already current, changes nothing and runs no
    // handler.
    if (i < 0 || i >= count() || i == m_current)
        return;
    if (m_hooksAttached && m_hooks.beforeScroll)
        m_hooks.beforeScroll();
    m_current = i;
    if (m_hooksAttached && m_hooks.afterScroll)
        m_hooks.afterScroll();
}

void ProductRowStore::resetToFirstRow()
{
    m_current = m_view.empty() ? -1 : 0;
}

void ProductRowStore::enterFirstRow()
{
    if (m_view.empty())
        return;
    if (m_hooksAttached && m_hooks.beforeScroll)
        m_hooks.beforeScroll();
    m_current = 0;
    if (m_hooksAttached && m_hooks.afterScroll)
        m_hooks.afterScroll();
}

void ProductRowStore::replaceRows(std::vector<ProductRow> rows)
{
    m_rows.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    m_stockFilter = false;
    // The view starts as the identity (0, 1, 2 ...), and the stable sort then puts it in ORDEM
    // order; rows with equal ORDEM keep the query's order.
    m_view.resize(m_rows.size());
    for (std::size_t i = 0; i < m_view.size(); ++i)
        m_view[i] = i;
    sortViewBy(*findProductField(QStringLiteral("ORDEM")), true);
    resetToFirstRow();
    reset();
}

std::deque<ProductRow> ProductRowStore::startRows()
{
    std::deque<ProductRow> former = std::move(m_rows);
    m_rows = {};
    m_stockFilter = false;
    m_view.clear();
    m_current = -1;
    reset();
    return former;
}

void ProductRowStore::showAddedRows()
{
    // While rows are added the list shows the twin whole, in its order.
    const std::size_t first = m_view.size();
    // With 40 rows shown and 200 in the twin, onAppending gets 40 and 199 and the view gains
    // indexes 40 to 199. When nothing was added, no notice is sent.
    if (first >= m_rows.size())
        return;
    if (onAppending)
        onAppending(int(first), int(m_rows.size()) - 1);
    for (std::size_t i = first; i < m_rows.size(); ++i)
        m_view.push_back(i);
    if (onAppended)
        onAppended();
}

void ProductRowStore::finishRows()
{
    showAddedRows();
    const ProductField& ordem = *findProductField(QStringLiteral("ORDEM"));
    // Rows that came in ORDEM order already reached the view through the append notices, so the
    // sort and its reset are skipped.
    const bool ordered = std::is_sorted(m_view.begin(), m_view.end(), [&](std::size_t a, std::size_t b) {
        return compareProductRows(m_rows[a], m_rows[b], ordem) < 0;
    });
    if (!ordered)
        sortViewBy(ordem, true);
    resetToFirstRow();
    if (!ordered)
        reset();
}

void ProductRowStore::emptyList()
{
    m_view.clear();
    m_current = -1;
    reset();
}

void ProductRowStore::markOrdered()
{
    for (ProductRow& row : m_rows)
        row.QTDE_PEDIDA = row.QTDE;
}

int ProductRowStore::visibleTwinCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [this](const ProductRow& r) { return visible(r); }));
}

void ProductRowStore::rebuildFromTwin()
{
    m_view.clear();
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (visible(m_rows[i]))
            m_view.push_back(i);
    sortViewBy(*findProductField(QStringLiteral("ORDEM")), true);
    resetToFirstRow();
    reset();
}

bool ProductRowStore::sortBy(const QString& field, bool ascending)
{
    const ProductField* f = findProductField(field);
    if (!f)
        return false;
    sortViewBy(*f, ascending);
    resetToFirstRow();
    reset();
    return true;
}

void ProductRowStore::sortViewBy(const ProductField& field, bool ascending)
{
    std::stable_sort(m_view.begin(), m_view.end(), [&](std::size_t a, std::size_t b) {
        const int c = compareProductRows(m_rows[a], m_rows[b], field);
        // Descending flips the test instead of the comparison, so equal rows keep their relative
        // order in both directions.
        return ascending ? c < 0 : c > 0;
    });
}

void ProductRowStore::reset()
{
    if (onReset)
        onReset();
}

} // namespace orders
