#pragma once

#include <QString>

#include <vector>

namespace platform::db {
class Connection;
class Transaction;
} // namespace platform::db

namespace orders {

struct SupplierRow
{
    int COD_FORN = 0;
    QString DESCRICAO; // the supplier's name, at most 40 characters
};

// The list of the supplier search (cdsForn): the suppliers of SP_PESQ_FORNECEDOR for the
// order's header, narrowed by a plain substring test on the typed text and sorted by a column.
class SupplierList
{
public:
    // LoadSuppliers: runs the procedure with the four header values and keeps its rows,
    // ordered by DESCRICAO.
    void load(platform::db::Connection& db, platform::db::Transaction& sessao, int customer, int branch, int condition,
              int term);
    void setRows(std::vector<SupplierRow> rows);

    // FilterSuppliers: blank text removes the filter; otherwise the rows whose name contains
    // the typed text with its letters a to z in upper case, the names wholly in upper case.
    void filter(const QString& text);
    // Sorts by a column ("COD_FORN" or "DESCRICAO"); false for another name.
    bool sortBy(const QString& column, bool descending);

    int count() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }
    const SupplierRow& row(int i) const { return m_rows.at(m_view.at(std::size_t(i))); }
    int totalCount() const { return int(m_rows.size()); }

private:
    void rebuild();

    std::vector<SupplierRow> m_rows;
    std::vector<std::size_t> m_view;
    QString m_filter;
};

} // namespace orders
