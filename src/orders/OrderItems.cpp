/*
 * Implements OrderItems from the stored PEDIDO_ITEM rows. reopen counts an order's items and
 * collects the distinct product lines they belong to. count() and hasLine() then answer from
 * memory until the next reopen.
 */
#include "orders/OrderItems.h"

#include "core/database/Database.h"
#include "platform/db/Statement.h"

namespace orders {

StoredOrderItems::StoredOrderItems(platform::db::Connection& db, platform::db::Transaction& sessao)
    : m_db(db), m_sessao(sessao)
{
}

void StoredOrderItems::reopen(const QString& orderKey)
{
    // The state is cleared before the key test, so an empty key leaves zero items and no lines.
    m_count = 0;
    m_lines.clear();
    if (orderKey.isEmpty())
        return;
    core::StartTransactionIfNeeded(m_sessao);
    platform::db::Statement items(m_db, m_sessao,
                                  QStringLiteral("SELECT P.CDLINHA FROM PEDIDO_ITEM I "
                                                 "LEFT JOIN PRODUTO P ON P.COD_PROD = I.CD_PROD "
                                                 "WHERE I.ID_PEDIDO = :ID_PEDIDO"));
    items.param(QStringLiteral("ID_PEDIDO")).setString(orderKey);
    for (items.execute(); !items.eof(); items.next()) {
        ++m_count;
        // The LEFT JOIN gives a null line for an item whose product is not found: that item is
        // counted but adds no line. Each line is kept once.
        if (!items.field(0).isNull() && !m_lines.contains(items.field(0).asInteger()))
            m_lines.append(items.field(0).asInteger());
    }
}

bool StoredOrderItems::hasLine(int line) const
{
    return m_lines.contains(line);
}

} // namespace orders
