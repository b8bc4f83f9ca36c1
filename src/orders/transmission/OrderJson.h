#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

namespace core {
struct TDiretivas;
}

namespace orders {

// One item of an order as the items procedure gives it; values are the columns' texts (numbers
// in their shortest form with the decimal comma, empty for a null column).
struct OrderJsonItem
{
    QString CD_PROD, ID_COND_ORIG, QTDE, PRECO, CPRECO, DESCONTO, CDESCONTO, UNIDADE, CDLINHA, CD_KIT, BONIFICADO, ST;
};

struct OrderJsonOrder
{
    QString ID, CLIENTE, CODDESTINO, FATURAMENT, PRAZO, PRAZO2, OBSNFE;
    QDateTime DTCRIACAO;
    QVector<OrderJsonItem> items;
};

// `OrderJson`: the order file the standard order program reads, one fragment a line, every line
// ended by CR LF, in Windows-1252. The directives decide the optional members.
QByteArray buildOrderJson(const QVector<OrderJsonOrder>& orders, const core::TDiretivas& directives);

} // namespace orders
