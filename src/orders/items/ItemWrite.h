#pragma once

#include <QList>
#include <QString>

namespace core {
struct TDiretivas;
}

// The one place the writes of an order's item (`PEDIDO_ITEM`) are made: the order window's items,
// the kits' products, the items bought on their own, a term's promotional prices and the order
// manager's enciphering of plain items all take their statements from here.
// Every statement binds the item's order, product and quantity as :ID_PEDIDO, :CD_PROD, :QTDE and
// its prices either plain (:PRECO, :DESCONTO) or, with enciphered prices, as the texts :CPRECO and
// :CDESCONTO (the plain columns then hold 0, so a plain reading never sees a real price).
namespace orders::items {

// A further column of the item and the value written into it: a bound parameter (":NAME") or a
// literal the writer fixes.
struct ItemColumn
{
    QString column;
    QString value;
};

// INSERT of a new item: order, product, quantity, prices, then `more`.
QString itemInsertStatement(bool enciphered, const QList<ItemColumn>& more);

// UPDATE of the item that `where` names (an SQL condition on bound parameters): quantity, prices,
// then `more`.
QString itemUpdateStatement(bool enciphered, const QList<ItemColumn>& more, const QString& where);

// UPDATE of the price alone (a term's promotional price) of the item `where` names: :PRECO, or
// with enciphered prices the text :CPRECO.
QString itemPriceUpdateStatement(bool enciphered, const QString& where);

// UPDATE that turns the plain prices of the item `where` names into enciphered ones: the texts
// :CPRECO and :CDESCONTO, the plain columns 0.
QString itemEncipherStatement(const QString& where);

// The order window's own, chosen by the directives: the tax (`USA_ST`) and the unit
// (`TIPO_UNID_PROD`) bound or fixed, the item's original condition, and the update stamped and
// matched by the old key (:OLD_ID_PEDIDO, :OLD_CD_PROD and, in unit mode, :OLD_UNIDADE).
QString orderWindowItemInsert(const core::TDiretivas& directives);
QString orderWindowItemUpdate(const core::TDiretivas& directives);

} // namespace orders::items
