#include "orders/shortage/ShortageItems.h"

#include "platform/db/Statement.h"

#include <QMap>

namespace orders {

using platform::db::Statement;

namespace {

std::optional<BilledOrder> billedOrderOf(Statement& order)
{
    order.execute();
    if (order.eof() || order.field(1).isNull() || order.field(2).isNull())
        return std::nullopt;
    BilledOrder billed;
    billed.ID = order.field(0).asString().trimmed();
    billed.header.condition = order.field(1).asInt64();
    billed.header.term = order.field(2).asInt64();
    billed.header.customer = order.field(3).asInt64();
    billed.header.branch = order.field(4).asString().trimmed().toLongLong();
    return billed;
}

const QString Columns = QStringLiteral("SELECT FIRST 1 ID, FATURAMENT, PRAZO, CLIENTE, CODDESTINO FROM PEDIDO WHERE ");

} // namespace

std::optional<BilledOrder> billedOrderByKey(platform::db::Connection& db, platform::db::Transaction& sessao,
                                            const QString& id)
{
    Statement order(db, sessao, Columns + QStringLiteral("ID = :ID"));
    order.param(QStringLiteral("ID")).setString(id.trimmed());
    return billedOrderOf(order);
}

std::optional<BilledOrder> billedOrderByNumber(platform::db::Connection& db, platform::db::Transaction& sessao,
                                               qint64 customer, const QString& number)
{
    Statement order(db, sessao,
                    Columns
                        + QStringLiteral("CLIENTE = :CLIENTE AND (TRIM(PEDORIGINA) = :PEDIDO OR "
                                         "(COALESCE(TRIM(PEDORIGINA), '') = '' AND TRIM(ID) = :PEDIDO)) ORDER BY ID"));
    order.param(QStringLiteral("CLIENTE")).setInteger(customer);
    order.param(QStringLiteral("PEDIDO")).setString(number.trimmed());
    return billedOrderOf(order);
}

QString existingShortageOrder(platform::db::Connection& db, platform::db::Transaction& sessao, const QString& billedId)
{
    Statement made(db, sessao,
                   QStringLiteral("SELECT FIRST 1 F.ID_FALTA FROM FALTA_PEDIDO F JOIN PEDIDO P ON P.ID = F.ID_FALTA "
                                  "WHERE F.ID_FATURADO = :ID ORDER BY F.ID_FALTA"));
    made.param(QStringLiteral("ID")).setString(billedId.trimmed());
    made.execute();
    return made.eof() ? QString() : made.field(0).asString().trimmed();
}

void recordShortageOrder(platform::db::Connection& db, platform::db::Transaction& sessao, const QString& shortageId,
                         const QString& billedId)
{
    Statement record(db, sessao,
                     QStringLiteral("UPDATE OR INSERT INTO FALTA_PEDIDO (ID_FALTA, ID_FATURADO) VALUES (:FALTA, :FATURADO) "
                                    "MATCHING (ID_FALTA)"));
    record.param(QStringLiteral("FALTA")).setString(shortageId.trimmed());
    record.param(QStringLiteral("FATURADO")).setString(billedId.trimmed());
    record.execute();
}

QString shortageOrderExistsMessage(const QString& billedNumber, const QString& shortageId)
{
    return QStringLiteral("O pedido de faltas %1 já foi gerado para o pedido %2.").arg(shortageId, billedNumber);
}

int storeShortageItems(platform::db::Connection& db, platform::db::Transaction& sessao,
                       const core::TDiretivas& directives, const core::PriceCipher* cipher, const QString& key,
                       const items::PricingHeader& header, const QVector<ShortageLine>& lines, QStringList& leftOut)
{
    // One item per product, in the order the products first come.
    QVector<qint64> order;
    QMap<qint64, qint64> quantities;
    for (const ShortageLine& line : lines) {
        if (line.quantity <= 0)
            continue;
        if (!quantities.contains(line.product))
            order.push_back(line.product);
        quantities[line.product] += line.quantity;
    }
    Statement known(db, sessao, QStringLiteral("SELECT 1 FROM PRODUTO WHERE COD_PROD = :COD_PROD"));
    int stored = 0;
    for (const qint64 product : std::as_const(order)) {
        known.param(QStringLiteral("COD_PROD")).setInteger(product);
        known.execute();
        const bool exists = !known.eof();
        known.close();
        if (!exists) {
            leftOut << QStringLiteral("Pedido %1: produto %2 (quantidade %3) deixado de fora.")
                           .arg(key)
                           .arg(product)
                           .arg(quantities.value(product));
            continue;
        }
        (void)items::InsertPricedItem(db, sessao, directives, cipher, key, product, quantities.value(product), QString(), header);
        ++stored;
    }
    return stored;
}

} // namespace orders
