#pragma once

#include "orders/products/ProductRowStore.h"

#include <QString>

namespace orders {

// The stock filter button (btnFiltra): hides the products without stock from the product list
// or shows them all again. It works on the twin, so typed quantities stay in the rows.
class StockFilter
{
public:
    explicit StockFilter(ProductRowStore& store) : m_store(store) {}

    // The button's hint: the next action, "Ocultar" or "Exibir".
    const QString& hint() const { return m_hint; }
    // A query found products (filter switched off by it) or the window was resized.
    void resetHint() { m_hint = QStringLiteral("Ocultar"); }
    // Enabled exactly when the product list has rows.
    bool enabled() const { return !m_store.isEmpty(); }

    // The button's click. False when nothing was rebuilt (empty list, hidden panel, or no
    // product passes the filter, in which case the list keeps its rows).
    bool click(bool panelVisible);

private:
    ProductRowStore& m_store;
    QString m_hint = QStringLiteral("Ocultar");
};

} // namespace orders
