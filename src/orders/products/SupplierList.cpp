/*
 * Keeps the supplier search rows and an index view over them. load fills the rows from
 * SP_PESQ_FORNECEDOR, and setRows sorts them by name and clears the filter. filter and sortBy
 * change the filter text or the row order. Each of these ends in rebuild, which recomputes m_view
 * as the positions of the matching rows in m_rows. row(i), count and isEmpty go through m_view, so
 * their indices count only the visible rows.
 */
#include "orders/products/SupplierList.h"

#include "core/schema/ProcedureCatalogue.h"
#include "platform/db/Statement.h"

#include <algorithm>

namespace orders {

namespace {

QString upperAscii(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

} // namespace

void SupplierList::load(platform::db::Connection& db, platform::db::Transaction& sessao, int customer, int branch,
                        int condition, int term)
{
    const auto& contract = core::procedureContract(core::Procedure::SP_PESQ_FORNECEDOR);
    platform::db::Statement query(db, sessao, QStringLiteral("SELECT COD_FORN,RAZAO FROM ") + contract.call());
    query.param(QStringLiteral("P_CLI")).setInteger(customer);
    query.param(QStringLiteral("P_FIL")).setInteger(branch);
    query.param(QStringLiteral("P_COND")).setInteger(condition);
    query.param(QStringLiteral("P_PZ")).setInteger(term);
    sessao.startIfNeeded();
    std::vector<SupplierRow> rows;
    for (query.execute(); !query.eof(); query.next())
        rows.push_back({query.field(0).isNull() ? 0 : query.field(0).asInteger(),
                        query.field(1).isNull() ? QString() : query.field(1).asString().left(40)});
    query.close();
    setRows(std::move(rows));
}

void SupplierList::setRows(std::vector<SupplierRow> rows)
{
    m_rows = std::move(rows);
    // A stable sort keeps the procedure's order among suppliers with equal names.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const SupplierRow& a, const SupplierRow& b) { return a.DESCRICAO < b.DESCRICAO; });
    m_filter.clear();
    rebuild();
}

void SupplierList::filter(const QString& text)
{
    // Blank text clears the filter. Otherwise the text is stored untrimmed with only a to z
    // upper-cased, so " abc" matches only names that contain " ABC".
    m_filter = text.trimmed().isEmpty() ? QString() : upperAscii(text);
    rebuild();
}

bool SupplierList::sortBy(const QString& column, bool descending)
{
    const bool byCode = column.compare(QLatin1String("COD_FORN"), Qt::CaseInsensitive) == 0;
    if (!byCode && column.compare(QLatin1String("DESCRICAO"), Qt::CaseInsensitive) != 0)
        return false;
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const SupplierRow& a, const SupplierRow& b) {
        // A three-way comparison: descending takes c > 0, ascending takes c < 0. Equal keys keep
        // their current order because the sort is stable.
        const int c = byCode ? (a.COD_FORN < b.COD_FORN ? -1 : a.COD_FORN > b.COD_FORN ? 1 : 0)
                             : a.DESCRICAO.compare(b.DESCRICAO);
        return descending ? c > 0 : c < 0;
    });
    rebuild();
    return true;
}

void SupplierList::rebuild()
{
    m_view.clear();
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_filter.isEmpty() || m_rows[i].DESCRICAO.toUpper().contains(m_filter))
            m_view.push_back(i);
}

} // namespace orders
