#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

namespace orders {

// One missing item of a shortage list: a "3" line.
struct ShortageItem
{
    int product = 0;
    int quantity = 0;

    bool operator==(const ShortageItem&) const = default;
};

// What a shortage list (`faltas.txt`) holds for one order.
struct ShortageLookup
{
    bool found = false;          // a header of the order is in the list
    QVector<ShortageItem> items; // its "3" lines, in file order
};

// The shortage list's fixed columns (1-based): a header "1" carries the customer in 2-9 (8 digits
// with leading zeros) and the order number in 10-21; an item "3" the product in 2-12 and the
// missing quantity in 26-35. The line right after a header is never an item; an order's items run
// to the next header. Lines are single-byte text and may be shorter than the columns: a column
// past the end reads as empty, and an empty or non-numeric number as 0. A UTF-8 byte-order mark
// is removed from each line (the first one it holds).
class ShortageList
{
public:
    // The header's customer columns for a customer code ("%8.8d").
    static QString customerColumns(int customer);

    // The items of the order whose header carries `customer` (as the columns hold it) and `key`
    // (compared trimmed).
    static ShortageLookup find(const QByteArray& content, const QString& customer, const QString& key);

    // A number column: leading blanks allowed; anything else that is not a decimal integer is 0.
    static int number(const QString& column);
};

} // namespace orders
