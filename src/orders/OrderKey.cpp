/*
 * Builds an order's PEDIDO key by zero-padding its number to 8 digits, with a minus first for
 * negatives: -12 gives "-00000012", and 123456789 stays whole.
 */
#include "orders/OrderKey.h"

namespace orders {

QString formatOrderKey(qint64 number)
{
    if (number < 0)
        return u'-' + QString::number(-number).rightJustified(8, u'0');
    return QString::number(number).rightJustified(8, u'0');
}

} // namespace orders
