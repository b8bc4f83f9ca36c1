#pragma once

#include "platform/os/Result.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace plugins::convert {

struct ShortageItem
{
    int produto = 0;
    int quantidade = 0;

    bool operator==(const ShortageItem&) const = default;
};

// One order of the received shortage list with its missing items.
struct ShortageListOrder
{
    QString numero; // the order's local key, or its number in the other order program
    int cliente = 0;
    QVector<ShortageItem> faltas;

    bool operator==(const ShortageListOrder&) const = default;
};

// The shortage list that arrives with a billing return (`faltas.txt`): fixed columns in
// Windows-1252, a UTF-8 byte-order mark in a line dropped. "1" heads an order (customer in
// columns 2-9, order number in 10-21); its items are the "3" lines (product in 2-12, missing
// quantity in 26-35, a text that is not a number counting as 0) from the second line after the
// header up to the next "1". A header whose customer is not a number is passed over with its
// items.
QVector<ShortageListOrder> readShortageList(const QByteArray& bytes);

// The return the shortage import reads (`RETORNOS\retorno.xml`), without the orders' billing
// condition and term, which are the billed orders' own:
//   <retorno>
//     <pedido numero="00000012" cliente="123">
//       <falta produto="1001" quantidade="4"/>
//     </pedido>
//   </retorno>
QByteArray shortageReturnXml(const QVector<ShortageListOrder>& orders);

// The return distribution's part for the shortage import: the received `faltas.txt` of the
// receive folder `receberPedido` (the program folder's `receber\pedido\`) written as
// `RETORNOS\retorno.xml` of that program folder, replaced whole. False when no shortage list
// arrived (nothing is written); errors name the files by their place in the program folder.
platform::os::Result<bool> writeShortageReturn(const QString& receberPedido);

} // namespace plugins::convert
