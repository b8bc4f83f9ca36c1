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
// `ARQUIVO` takes the name of the document the line names. `archivedPage`: the name under
// RETORNOS this exchange archived the return page as, which the server cannot know (it carries
// the moment of the archiving); it goes to `ARQRETORNO`, where the order manager finds the
// order's return page and shortage list. Empty: `ARQRETORNO` is left as it was.
platform::os::Status ApplyOrderReturns(platform::db::Connection& db, platform::db::Transaction& sessao,
                                       const QString& archivedPage = {});

// `DeleteReturnedOrderFiles`: the billed order files of the other program ("LUNDAK2"), found in
// `dirPedido` by the names the return lines give, when they hold the order's number.
void DeleteReturnedOrderFiles(const QString& dirPedido);

} // namespace exchange
