/*
 * Reads a billed order's pricing header (condition, term, customer, branch), either by its key or
 * by the number a return names. It finds and records the shortage order tied to a billed order
 * through FALTA_PEDIDO, and stores a shortage order's missing items. Both readers share one SELECT
 * prefix and one row reader, so they return the same shape and reject the same rows.
 * storeShortageItems first merges lines per product. It then prices each product through
 * LinePricing, keyed on the header, and stores it. It refreshes the deciphered working copy last.
 * Every statement runs in the caller's transaction `sessao`.
 */
#include "orders/shortage/ShortageItems.h"

#include "orders/items/ItemCommit.h"
#include "orders/items/TextPrices.h"
#include "orders/pricing/LinePricing.h"
#include "platform/db/Statement.h"

#include <QMap>

#include <limits>

namespace orders {

using platform::db::Statement;

namespace {

// Reads only the first row. No row, a null condition (column 1) or a null term (column 2) all give
// nothing. The branch is read as text, trimmed and converted, so a non-numeric branch becomes 0,
// QString::toLongLong's value on failure.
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

// Both lookups append their own WHERE clause to this prefix, so the column positions 0-4 read by
// billedOrderOf hold for both, and FIRST 1 keeps a single row.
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
    // Matches the customer's order whose trimmed origin number equals `number`. When the origin is
    // null or blank, it matches the order whose trimmed key does. ORDER BY ID makes FIRST 1 take
    // the lowest key: two orders with origin '123' give the one with the smaller ID.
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
    // The join keeps only tie rows whose shortage order still exists in PEDIDO, so a deleted
    // shortage order no longer counts as made. ORDER BY with FIRST 1 picks the lowest shortage
    // key.
    Statement made(db, sessao,
                   QStringLiteral("SELECT FIRST 1 F.ID_FALTA FROM FALTA_PEDIDO F JOIN PEDIDO P ON P.ID = F.ID_FALTA "
                                  "WHERE F.ID_FATURADO = :ID ORDER BY F.ID_FALTA"));
    made.param(QStringLiteral("ID")).setString(billedId.trimmed());
    made.execute();
    // No row gives an empty string, which callers read as no shortage order made.
    return made.eof() ? QString() : made.field(0).asString().trimmed();
}

void recordShortageOrder(platform::db::Connection& db, platform::db::Transaction& sessao, const QString& shortageId,
                         const QString& billedId)
{
    // MATCHING (ID_FALTA) keeps one row per shortage order. Recording the same shortage key again
    // rewrites its billed key instead of adding a second row.
    Statement record(db, sessao,
                     QStringLiteral("UPDATE OR INSERT INTO FALTA_PEDIDO (ID_FALTA, ID_FATURADO) VALUES (:FALTA, :FATURADO) "
                                    "MATCHING (ID_FALTA)"));
    record.param(QStringLiteral("FALTA")).setString(shortageId.trimmed());
    record.param(QStringLiteral("FATURADO")).setString(billedId.trimmed());
    record.execute();
}

QString shortageOrderExistsMessage(const QString& billedNumber, const QString& shortageId)
{
    // %1 takes the shortage order and %2 the billed number, so the arguments are passed in that
    // order.
    return QStringLiteral("O pedido de faltas %1 já foi gerado para o pedido %2.").arg(shortageId, billedNumber);
}

int storeShortageItems(platform::db::Connection& db, platform::db::Transaction& sessao,
                       const core::TDiretivas& directives, const core::PriceCipher* cipher, const QString& key,
                       const items::PricingHeader& header, const QVector<ShortageLine>& lines, QStringList& leftOut)
{
    // One item per product, in the order the products first come.
    QVector<qint64> order;
    // QMap sums quantities per product, and `order` keeps first-seen order. For example, lines
    // (7,2), (5,1), (7,3) give products 7 then 5, with quantities 5 and 1.
    QMap<qint64, qint64> quantities;
    for (const ShortageLine& line : lines) {
        // A non-positive line is skipped before its product is recorded, so a product whose lines
        // are all non-positive gets neither an item nor a leftOut line.
        if (line.quantity <= 0)
            continue;
        if (!quantities.contains(line.product))
            order.push_back(line.product);
        quantities[line.product] += line.quantity;
    }
    // Returns before LinePricing is built, so no pricing query runs for an empty or all-skipped
    // list.
    if (order.isEmpty())
        return 0;
    // Each line priced as the order window prices it keyed on this header, and stored as its
    // commit stores it.
    pricing::LinePricing pricing(db, sessao, directives,
                                 {key, int(header.customer), int(header.branch), int(header.condition), int(header.term)});
    int stored = 0;
    for (const qint64 product : std::as_const(order)) {
        const qint64 quantity = quantities.value(product);
        // LinePricing takes int. A product outside 1..INT_MAX, or a summed quantity above INT_MAX,
        // is not priced and falls into the left-out branch, just like a product the search does
        // not find.
        const std::optional<ProductRow> row =
            product > 0 && product <= std::numeric_limits<int>::max() && quantity <= std::numeric_limits<int>::max()
                ? pricing.price(int(product), int(quantity))
                : std::nullopt;
        if (!row) {
            // The line names the order key, the product and the summed quantity, so the user sees
            // the total that was dropped.
            leftOut << QStringLiteral("Pedido %1: produto %2 (quantidade %3) deixado de fora.").arg(key).arg(product).arg(quantity);
            continue;
        }
        items::insertTypedLine(db, sessao, directives, cipher, key, items::typedLine(*row));
        ++stored;
    }
    // The deciphered working copy follows the items at once, as after the window's commit.
    if (stored > 0 && directives.pricesEnciphered())
        items::refillWorkingCopy(db, sessao, cipher, key, false);
    // Only written items are counted. Each distinct product with a positive total either adds to
    // this count or adds one leftOut line.
    return stored;
}

} // namespace orders
