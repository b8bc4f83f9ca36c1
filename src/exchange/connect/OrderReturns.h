#pragma once

#include "platform/os/Result.h"

#include <QString>

namespace platform::db {
class Connection;
class Transaction;
} // namespace platform::db

namespace exchange {

// One line of `RETORNOS.ini`: "order|B@path*customer;R".
struct ReturnLine
{
    QString order;
    QString billed;      // B, written to FATURADO
    QString file;        // the document's file name, at most 30 characters
    QString customer;    // empty: any customer
    bool reopen = false; // R "S": an order billed before goes back to unbilled
};

// Nothing for a line without a vertical bar.
std::optional<ReturnLine> parseReturnLine(const QString& line);

// `ApplyOrderReturns`: each line of `receber\PEDIDO\RETORNOS.ini` into the billing state of its
// orders in `PEDIDO`, found by key or by the other program's number (and by customer when the
// line names one), each line committed. Then `RETORNO.ini` becomes `RETORNO.old`.
// `archivedPage`: the name under RETORNOS this exchange archived the return page as. The server
// cannot know that name (it carries the moment of the archiving), and the order manager opens an
// order's return as RETORNOS\ + `ARQUIVO`: the orders the return answers are given it in place of
// the document the line names. Empty: the line's document name, as the line gives it.
platform::os::Status ApplyOrderReturns(platform::db::Connection& db, platform::db::Transaction& sessao,
                                       const QString& archivedPage = {});

// `DeleteReturnedOrderFiles`: the billed order files of the other program ("LUNDAK2"), found in
// `dirPedido` by the names the return lines give, when they hold the order's number.
void DeleteReturnedOrderFiles(const QString& dirPedido);

} // namespace exchange
