/*
 * Checks ReturnView's static helpers on fixed input: cutting one order's block out of a returned
 * HTML page, choosing the number an order is known by, and decoding page bytes by their declared
 * character set. The page below holds a block closed on its own line, a block on a single line,
 * and a block never closed.
 */
#include "orders/manager/ReturnView.h"

#include "platform/os/CodePage.h"

#include <gtest/gtest.h>

using orders::OrderListRow;
using orders::ReturnView;

namespace {

// Positions 0 to 7 are the ones the cases use; the third order's number ends with a space.
const QStringList Page = {
    QStringLiteral("<html><body>"),
    QStringLiteral("<pedidos fatura='1' numero='123' cli='7'>"),
    QStringLiteral("<p>123 a</p>"),
    QStringLiteral("</pedidos>"),
    QStringLiteral("<pedidos fatura='1' numero='12' cli='7'><p>12</p></pedidos>"),
    QStringLiteral("<pedidos fatura='1' numero='OV-9 ' cli='7'>"),
    QStringLiteral("<p>OV-9</p>"),
    QStringLiteral("</body></html>"),
};

} // namespace

TEST(ReturnViewTest, TheBlockOfAnOrderRunsFromItsOpeningToTheFirstClosing)
{
    struct Case
    {
        const char* number;
        int first, last;
    };
    const Case cases[] = {
        {"123", 1, 3},   // opening line to the closing line
        {"12", 4, 4},    // a block on one line; "12" does not open 123's block
        {"OV-9 ", 5, 7}, // no closing line: to the end of the page
        {"OV-9", 0, 7},  // the number is compared as stored: not named, the whole page
        {"999", 0, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReturnView::orderBlock(Page, QString::fromLatin1(c.number)), Page.mid(c.first, c.last - c.first + 1).join("\r\n"))
            << c.number;
}

TEST(ReturnViewTest, AnOrderIsKnownByItsOtherProgramNumberUnlessThatIsBlank)
{
    OrderListRow row;
    row.order.ID = QStringLiteral("00000042");
    // Empty and spaces-only both count as blank.
    for (const char* blank : {"", "   "}) {
        row.PEDORIGINA = QString::fromLatin1(blank);
        EXPECT_EQ(ReturnView::orderNumber(row), QStringLiteral("00000042"));
    }
    row.PEDORIGINA = QStringLiteral(" OV-9 ");
    // A non-blank number is kept with its spaces.
    EXPECT_EQ(ReturnView::orderNumber(row), QStringLiteral(" OV-9 "));
}

TEST(ReturnViewTest, APageIsReadInTheCharacterSetItDeclaresElseInTheSystemCodePage)
{
    const QString text = QStringLiteral("AÇÚCAR – nº");
    const QByteArray cp = platform::os::CodePage::encode(text);
    EXPECT_EQ(ReturnView::decode("<html><body>" + cp), "<html><body>" + text);
    EXPECT_EQ(ReturnView::decode("<meta charset=\"iso-8859-1\"><p>" + cp), "<meta charset=\"iso-8859-1\"><p>" + text);
    // Only the end, where the decoded text sits, is compared.
    EXPECT_EQ(ReturnView::decode("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">" + cp).right(text.size()), text);
    EXPECT_EQ(ReturnView::decode("<meta charset=\"utf-8\"><p>" + text.toUtf8()), "<meta charset=\"utf-8\"><p>" + text);
    // A UTF-8 byte-order mark is dropped from the result.
    EXPECT_EQ(ReturnView::decode("\xEF\xBB\xBF<p>" + text.toUtf8()), "<p>" + text);
}
