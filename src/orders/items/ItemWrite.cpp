/*
 * Builds the SQL text of every PEDIDO_ITEM write from lists of column/value pairs and runs nothing
 * itself; callers bind the parameters the text names. Each statement is assembled in one order:
 * the fixed key columns (insert) or quantity (update), then the price columns that `pricesOf`
 * picks for plain or enciphered prices, then the caller's `more`. The order window's two
 * statements add columns chosen by the directives and pass the directives' enciphering flag down.
 */
#include "orders/items/ItemWrite.h"

#include "core/directives/TDiretivas.h"

namespace orders::items {

namespace {

// Enciphered prices give four columns, with the plain PRECO and DESCONTO written as the literal 0
// and only the texts bound; plain prices give two bound columns.
QList<ItemColumn> pricesOf(bool enciphered)
{
    if (enciphered)
        return {{QStringLiteral("PRECO"), QStringLiteral("0")},
                {QStringLiteral("CPRECO"), QStringLiteral(":CPRECO")},
                {QStringLiteral("DESCONTO"), QStringLiteral("0")},
                {QStringLiteral("CDESCONTO"), QStringLiteral(":CDESCONTO")}};
    return {{QStringLiteral("PRECO"), QStringLiteral(":PRECO")}, {QStringLiteral("DESCONTO"), QStringLiteral(":DESCONTO")}};
}

using core::isSOrO;

QList<ItemColumn> orderWindowColumns(const core::TDiretivas& d)
{
    // ST is bound only when `isSOrO` holds for `USA_ST`, otherwise fixed at 0; UNIDADE is bound
    // only when `TIPO_UNID_PROD` is "M", otherwise fixed at 'UN'.
    return {{QStringLiteral("ST"), isSOrO(d.USA_ST) ? QStringLiteral(":ST") : QStringLiteral("0")},
            {QStringLiteral("UNIDADE"), d.TIPO_UNID_PROD == u"M" ? QStringLiteral(":UNIDADE") : QStringLiteral("'UN'")},
            {QStringLiteral("ID_COND_ORIG"), QStringLiteral(":ID_COND_ORIG")}};
}

} // namespace

QString itemInsertStatement(bool enciphered, const QList<ItemColumn>& more)
{
    QList<ItemColumn> all{{QStringLiteral("ID_PEDIDO"), QStringLiteral(":ID_PEDIDO")},
                          {QStringLiteral("CD_PROD"), QStringLiteral(":CD_PROD")},
                          {QStringLiteral("QTDE"), QStringLiteral(":QTDE")}};
    all += pricesOf(enciphered);
    all += more;
    // Each pair feeds both lists at the same step, so the n-th column always meets the n-th value.
    QStringList columns, values;
    for (const ItemColumn& c : std::as_const(all)) {
        columns << c.column;
        values << c.value;
    }
    // Example: plain prices and an empty `more` give "INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD,
    // QTDE, PRECO, DESCONTO) VALUES (:ID_PEDIDO, :CD_PROD, :QTDE, :PRECO, :DESCONTO)".
    return QStringLiteral("INSERT INTO PEDIDO_ITEM (%1) VALUES (%2)").arg(columns.join(u", "), values.join(u", "));
}

// The order and product are left out of SET, so an update never moves the item to another key;
// `where` is pasted in verbatim.
QString itemUpdateStatement(bool enciphered, const QList<ItemColumn>& more, const QString& where)
{
    QList<ItemColumn> all{{QStringLiteral("QTDE"), QStringLiteral(":QTDE")}};
    all += pricesOf(enciphered);
    all += more;
    QStringList sets;
    for (const ItemColumn& c : std::as_const(all))
        sets << c.column + QStringLiteral(" = ") + c.value;
    return QStringLiteral("UPDATE PEDIDO_ITEM SET %1 WHERE %2").arg(sets.join(u", "), where);
}

QString itemPriceUpdateStatement(bool enciphered, const QString& where)
{
    // Only the one price column is set: the discount, and with enciphered prices the plain PRECO,
    // keep what they hold.
    const QString set = enciphered ? QStringLiteral("CPRECO = :CPRECO") : QStringLiteral("PRECO = :PRECO");
    return QStringLiteral("UPDATE PEDIDO_ITEM SET %1 WHERE %2").arg(set, where);
}

QString itemEncipherStatement(const QString& where)
{
    QStringList sets;
    // Reuses the enciphered price columns of the insert, so an enciphered item looks the same
    // whether it was inserted that way or converted later.
    for (const ItemColumn& c : pricesOf(true))
        sets << c.column + QStringLiteral(" = ") + c.value;
    return QStringLiteral("UPDATE PEDIDO_ITEM SET %1 WHERE %2").arg(sets.join(u", "), where);
}

QString orderWindowItemInsert(const core::TDiretivas& d)
{
    // Window items are never part of a kit (CD_KIT -1) and never bonus items (BONIFICADO 0).
    QList<ItemColumn> more{{QStringLiteral("PZ"), QStringLiteral(":PZ")},
                           {QStringLiteral("CD_FORN"), QStringLiteral(":CD_FORN")},
                           {QStringLiteral("CD_KIT"), QStringLiteral("-1")},
                           {QStringLiteral("BONIFICADO"), QStringLiteral("0")}};
    more += orderWindowColumns(d);
    return itemInsertStatement(d.pricesEnciphered(), more);
}

QString orderWindowItemUpdate(const core::TDiretivas& d)
{
    QList<ItemColumn> more{{QStringLiteral("DTULTATU"), QStringLiteral("CURRENT_TIMESTAMP")}};
    more += orderWindowColumns(d);
    // Matched by the old key values, so an edit that changes the order or product still finds the
    // row it came from; the update itself never sets those key columns.
    QString where = QStringLiteral("(ID_PEDIDO = :OLD_ID_PEDIDO) AND (CD_PROD = :OLD_CD_PROD) AND (CD_KIT = -1)");
    // In unit mode one product may be bought in two units: each is its own item.
    if (d.TIPO_UNID_PROD == u"M")
        where += QStringLiteral(" AND (UNIDADE = :OLD_UNIDADE)");
    return itemUpdateStatement(d.pricesEnciphered(), more, where);
}

} // namespace orders::items
