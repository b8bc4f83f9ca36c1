#pragma once

#include "platform/os/Result.h"

#include <QString>
#include <QVector>

namespace plugins::brevanto {

struct Item
{
    int produto = 0;
    int quantidade = 0;

    bool operator==(const Item&) const = default;
};

// The billing condition or term of a billed order the return does not carry: the store takes the
// billed order's own.
inline constexpr int BilledOrdersOwn = -1;

// A billed order of the return with its missing items (the conversion library's return
// distribution leaves out `faturamento`, `prazo` and `filial`).
//   <retorno>
//     <pedido numero="A-5531" cliente="123" faturamento="3" prazo="28" filial="1">
//       <falta produto="1001" quantidade="4"/>
//     </pedido>
//   </retorno>
struct ReturnedOrder
{
    QString numero;
    int cliente = 0, faturamento = 0, prazo = 0, filial = 0;
    QVector<Item> faltas;
};

// A shortage order, as the orders file carries it:
//   <pedidos>
//     <pedido numero="00000043" pedidoorig="A-5531" cliente="123" faturamento="3" prazo="28" filial="1">
//       <item produto="1001" quantidade="4"/>
//     </pedido>
//   </pedidos>
struct ShortageOrder
{
    QString pedido, pedidoorig;
    int cliente = 0, faturamento = 0, prazo = 0, filial = 0;
    QVector<Item> itens;

    bool operator==(const ShortageOrder&) const = default;
};

struct ShortageRequest
{
    QString returnFile;
    QString condition;  // empty: each order keeps its own
    QString branchCode; // the billing branch of every new order
};

platform::os::Result<QVector<ReturnedOrder>> readReturn(const QString& path);

// The shortage orders of a return: one per returned order with a missing quantity above 0 (none
// when the return file does not exist), the
// quantities of one product added up (products in their first order), numbered from
// `counter` + 1 as 8-digit keys; `counter` ends at the last number used.
platform::os::Result<QVector<ShortageOrder>> buildShortageOrders(const ShortageRequest& request, int& counter);

platform::os::Status writeOrders(const QString& path, const QVector<ShortageOrder>& orders);
platform::os::Result<QVector<ShortageOrder>> readOrders(const QString& path);

} // namespace plugins::brevanto
