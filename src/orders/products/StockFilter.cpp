/*
 * Toggles the store's stock filter and rebuilds the visible rows from the twin, with the store's
 * hooks detached while it rebuilds.
 */
#include "orders/products/StockFilter.h"

namespace orders {

bool StockFilter::click(bool panelVisible)
{
    if (m_store.isEmpty() || !panelVisible)
        return false;
    const bool on = !m_store.stockFilterOn();
    m_hint = on ? QStringLiteral("Exibir") : QStringLiteral("Ocultar");
    m_store.setStockFilter(on);
    // The filter and the hint have already switched here even when no row passes it.
    if (m_store.visibleTwinCount() == 0)
        return false;
    ProductRowStore::HooksDetached detached(m_store);
    m_store.rebuildFromTwin();
    return true;
}

} // namespace orders
