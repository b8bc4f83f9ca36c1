/*
 * Tests ShortageList::find, which scans a fixed-column shortage list for one customer's order
 * header and returns whether it was found and the item lines after it, plus the number and
 * customerColumns helpers it relies on. The local helpers build header and item lines at the
 * columns the reader expects. Each table case is looked up with the same customer and order key.
 */
#include "orders/shortage/ShortageList.h"

#include <gtest/gtest.h>

using orders::ShortageItem;
using orders::ShortageList;

namespace {

// A header line: kind, customer columns 2-9, order number in 10-21.
QByteArray header(const QByteArray& customer, const QByteArray& order)
{
    // The customer is not padded, so callers must pass exactly 8 characters for the order to start
    // at column 10. For example, header("00000123", "00000042") gives "1" "00000123" "00000042
    // ", 21 characters.
    return "1" + customer + order.leftJustified(12, ' ');
}

// An item line: product in 2-12, filler up to column 25, quantity in 26-35.
QByteArray item(const QByteArray& product, const QByteArray& quantity)
{
    // item("1001", "4") gives "3", then seven blanks and "1001", then 13 'x', then nine blanks and
    // "4": 35 characters, with the quantity ending at column 35.
    return "3" + product.rightJustified(11, ' ') + QByteArray(13, 'x') + quantity.rightJustified(10, ' ');
}

// One table row: a trace name, the file bytes, whether the header should be found, and the
// expected items in file order.
struct ListCase
{
    const char* name;
    QByteArray content;
    bool found;
    QVector<ShortageItem> items;
};

} // namespace

TEST(ShortageList, ReadsTheItemsOfOneOrderByItsColumns)
{
    // An order of another customer; it is placed before and after the good order, so its item must
    // never leak into the result.
    const QByteArray other = header("00000077", "00000009") + "\r\n" + "2 next line\r\n" + item("9", "9") + "\r\n";
    // The "2" record between items is skipped. The product "  1002" is read as 1002 because
    // leading blanks are allowed.
    const QByteArray good = header("00000123", "00000042") + "\r\n" + item("55", "1") + "\r\n" // right after the header: never an item
                            + item("1001", "4") + "\r\n" + "2 some other record\r\n" + item("  1002", "12") + "\r\n";
    // In the short-lines case, "3    1001" reaches only into the product columns (1001, quantity
    // 0), a bare "3" gives {0, 0}, and "7" lands on column 26. A header cut to 12 characters keeps
    // only "000" of the order, so it does not match.
    const ListCase cases[] = {
        {"good, after another order", other + good + other, true, {{1001, 4}, {1002, 12}}},
        {"byte-order mark before the first header", "\xEF\xBB\xBF" + good, true, {{1001, 4}, {1002, 12}}},
        {"bare LF line ends", QByteArray(good).replace("\r\n", "\n"), true, {{1001, 4}, {1002, 12}}},
        {"short lines read what they reach",
         header("00000123", "00000042") + "\r\n\r\n3    1001\r\n3\r\n" + "3       1002" + QByteArray(13, 'x') + "7\r\n", true,
         {{1001, 0}, {0, 0}, {1002, 7}}},
        {"a header cut inside its number", header("00000123", "00000042").left(12) + "\r\n\r\n" + item("1", "1"), false, {}},
        {"no header at all", item("1001", "4") + "\r\n" + item("1002", "2") + "\r\n", false, {}},
        {"customer without leading zeros", "1     123" + QByteArray("00000042    ") + "\r\n\r\n" + item("1", "1"), false, {}},
        {"a header with no items", header("00000123", "00000042") + "\r\n" + item("1", "1") + "\r\n", true, {}},
        {"the next header ends the order", good + header("00000123", "00000043") + "\r\n\r\n" + item("8", "8"), true,
         {{1001, 4}, {1002, 12}}},
        {"numbers that are not numbers", header("00000123", "00000042") + "\r\n\r\n" + item("12A", "1 2") + "\r\n"
                                             + item("-5", "0003") + "\r\n",
         true, {{0, 0}, {-5, 3}}},
        {"empty file", QByteArray(), false, {}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        // customerColumns(123) gives "00000123". The order is passed with surrounding blanks and
        // is still expected to match the header's "00000042    ".
        const auto lookup = ShortageList::find(c.content, ShortageList::customerColumns(123), QStringLiteral(" 00000042 "));
        EXPECT_EQ(lookup.found, c.found);
        EXPECT_EQ(lookup.items, c.items);
    }
}

TEST(ShortageList, NumberColumnsAllowOnlyLeadingBlanks)
{
    // Leading blanks and zeros are accepted, as is a sign. A trailing or inner blank, a letter, an
    // empty or blank text, and a value beyond int range all read as 0.
    const std::pair<const char*, int> cases[] = {{"42", 42},     {"   42", 42}, {"0042", 42}, {"42 ", 0},  {"", 0},
                                                 {"   ", 0},     {"4 2", 0},    {"x", 0},     {"-7", -7}, {"99999999999", 0}};
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ShortageList::number(QString::fromLatin1(text)), value);
    }
    // Customers are zero-padded to eight digits, the form the header columns hold.
    EXPECT_EQ(ShortageList::customerColumns(7), QStringLiteral("00000007"));
}
