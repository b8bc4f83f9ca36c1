#pragma once

#include "orders/products/ProductRow.h"

#include <QString>

#include <deque>
#include <functional>
#include <vector>

namespace orders {

// The product list of the order window and its unfiltered twin as one store of typed rows.
// The twin (cdsMemoriaProduto) is every row of the last query that found something, in the
// query's order; the product list (MemoriaProduto) is a view of those same rows: the ones the
// visible-row predicate lets through, in the list's sort order. A quantity typed into the list
// or a tier written by the pricing therefore lives in the row itself and survives every
// rebuild of the view.
class ProductRowStore
{
public:
    // The two row-change handlers of the list; they never run while rows are filled in.
    struct RowChangeHooks
    {
        std::function<void()> beforeScroll;
        std::function<void()> afterScroll;
    };

    // --- The twin: every row of the last query that found something.
    int twinCount() const { return int(m_rows.size()); }
    const ProductRow& twinRow(int i) const { return m_rows.at(std::size_t(i)); }

    // --- The product list.
    int count() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }
    const ProductRow& row(int i) const { return m_rows.at(m_view.at(std::size_t(i))); }
    ProductRow& row(int i) { return m_rows.at(m_view.at(std::size_t(i))); }
    // Current row of the list; -1 when it is empty.
    int current() const { return m_current; }
    const ProductRow* currentRow() const { return m_current < 0 ? nullptr : &row(m_current); }
    ProductRow* currentRow() { return m_current < 0 ? nullptr : &row(m_current); }
    // Moves the current row, running the row-change handlers when they are attached.
    void moveTo(int i);
    // Moves to the first row without running the handlers (the end of a fill).
    void resetToFirstRow();
    // Moves to the first row and runs the handlers, also when it is already current.
    void enterFirstRow();

    // A query's rows replace the twin and the list shows all of them (filter off).
    void replaceRows(std::vector<ProductRow> rows);
    // The same, row by row while a query delivers them: startRows empties the twin and the
    // list (filter off) and hands the former rows over, for the caller to let go of once the
    // first new rows are shown; newRow puts an empty row at the end of the twin to be filled in
    // place (dropNewRow takes it back), and showAddedRows
    // shows the rows added since it last ran at the end of the list (one notice for a group of
    // rows); finishRows shows what is left, sorts the list by ORDEM (rows that came in that
    // order keep it without a reset of the view) and makes its first row current.
    [[nodiscard]] std::deque<ProductRow> startRows();
    ProductRow& newRow() { return m_rows.emplace_back(); }
    void dropNewRow() { m_rows.pop_back(); }
    void showAddedRows();
    void finishRows();
    // A query that found nothing: the list is empty, the twin keeps its rows.
    void emptyList();
    // The commit wrote the rows' quantities: each row's quantity is now the order's.
    void markOrdered();

    // The stock filter on the twin: off shows every row, on those with ESTOQUE > 0.
    bool stockFilterOn() const { return m_stockFilter; }
    void setStockFilter(bool on) { m_stockFilter = on; }
    // Rows of the twin that pass the visible-row predicate.
    int visibleTwinCount() const;
    // Rebuilds the list from the twin's visible rows, sorted by ORDEM.
    void rebuildFromTwin();

    // Sorts the list by a column (stable; letter case significant); false for an unknown column.
    bool sortBy(const QString& field, bool ascending);

    // Handlers: attached by the window, detached for a fill by HooksDetached.
    void setRowChangeHooks(RowChangeHooks hooks) { m_hooks = std::move(hooks); }
    bool hooksAttached() const { return m_hooksAttached; }

    // Changes of the list for a view over it.
    std::function<void()> onReset;                 // rows replaced, filtered or sorted
    std::function<void(int first, int last)> onAppending; // rows first..last about to be added
    std::function<void()> onAppended;                     // ... and added
    std::function<void(int)> onRowChanged;         // one row's values changed

    void rowChanged(int i)
    {
        if (onRowChanged)
            onRowChanged(i);
    }

    // Detaches the handlers and restores them when it goes, also when the fill failed.
    class HooksDetached
    {
    public:
        explicit HooksDetached(ProductRowStore& store) : m_store(store), m_was(store.m_hooksAttached)
        {
            m_store.m_hooksAttached = false;
        }
        ~HooksDetached() { m_store.m_hooksAttached = m_was; }
        HooksDetached(const HooksDetached&) = delete;
        HooksDetached& operator=(const HooksDetached&) = delete;

    private:
        ProductRowStore& m_store;
        bool m_was;
    };

private:
    bool visible(const ProductRow& row) const { return !m_stockFilter || row.ESTOQUE > 0; }
    void sortViewBy(const ProductField& field, bool ascending);
    void reset();

    // A deque: a long list grows without moving the rows it holds.
    std::deque<ProductRow> m_rows;
    std::vector<std::size_t> m_view;
    int m_current = -1;
    bool m_stockFilter = false;
    RowChangeHooks m_hooks;
    bool m_hooksAttached = true;
};

} // namespace orders
