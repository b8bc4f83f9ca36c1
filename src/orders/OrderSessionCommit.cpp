#include "orders/OrderSession.h"

#include "core/database/Database.h"
#include "platform/db/DataSet.h"

namespace orders {

void OrderSession::rewriteHeaderForCommit()
{
    if (!(HeaderChanged || NewOrder) || orderKey().isEmpty())
        return;
    core::StartTransactionIfNeeded(m_sessao);
    // The lookups' choices are already in the row; a row that shows nothing leaves its column
    // as it is rather than clearing what the user chose before.
    const auto keep = [this](HeaderRow row, const QString& column) {
        if (rowExists(row) && !rowText(row).isEmpty())
            setPedidoValue(column, rowValue(row));
    };
    keep(HeaderRow::Customer, QStringLiteral("CLIENTE"));
    keep(HeaderRow::Condition, QStringLiteral("FATURAMENT"));
    keep(HeaderRow::Term, QStringLiteral("PRAZO"));
    if (twoTermMode())
        keep(HeaderRow::Term2, QStringLiteral("PRAZO2"));
    if (!rowText(HeaderRow::Branch).isEmpty())
        if (const auto branch = rowValue(HeaderRow::Branch))
            setPedidoText(QStringLiteral("CODDESTINO"), QString::number(*branch));
    if (!m_pedido->fieldByName(QStringLiteral("SETOR")).asString().isEmpty())
        setPedidoText(QStringLiteral("SETOR"), QString());
    editPedido();
    m_pedido->post();
    m_pedido->applyUpdates();
}

} // namespace orders
