#pragma once

#include <QString>

namespace orders {

// The key of an order in PEDIDO: its number as at least 8 decimal digits with leading zeros
// (12 -> "00000012").
QString formatOrderKey(qint64 number);

} // namespace orders
