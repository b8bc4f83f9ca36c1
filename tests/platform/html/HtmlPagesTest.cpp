/*
 * Tests HtmlPages, which splits a QTextDocument into A4 pages, reports each page to an optional
 * callback, paints single pages, and prints page ranges to a QPdfWriter. rows builds a table with
 * the requested number of lines. pdfPages counts page objects in the produced PDF, so the tests
 * can compare that count with what the callback saw. A callback returning true stops the work.
 * Print ranges are given one-based and are cut to the document, while the callback sees zero-based
 * page numbers.
 */
#include "platform/html/HtmlPages.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <gtest/gtest.h>

using platform::html::HtmlPages;
using platform::html::PaperChoice;

namespace {

QString rows(int count)
{
    QString html = QStringLiteral("<html><body><table>");
    for (int i = 0; i < count; ++i)
        html += QStringLiteral("<tr><td>Linha %1</td><td>Farm&aacute;cia &amp; Cia</td></tr>").arg(i);
    return html + QStringLiteral("</table></body></html>");
}

int pdfPages(const QByteArray& pdf)
{
    // Matches "/Type /Page" but not "/Type /Pages", so the page tree node is not counted; the
    // whitespace between the words may vary.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return int(QString::fromLatin1(pdf).count(page));
}

TEST(HtmlPagesTest, ALongDocumentBecomesSeveralPagesAndEachIsReported)
{
    QTextDocument document;
    // 400 rows are enough to need more than three A4 pages, as asserted below.
    document.setHtml(rows(400));
    HtmlPages pages(PaperChoice::a4().layout);
    QList<int> reported;
    ASSERT_TRUE(pages.render(document, [&](int page) {
        reported.append(page);
        // Returning false lets rendering go on.
        return false;
    }));
    ASSERT_GT(pages.pageCount(), 3);
    EXPECT_EQ(reported.size(), pages.pageCount());
    EXPECT_EQ(reported.first(), 0);
    EXPECT_EQ(reported.last(), pages.pageCount() - 1);
    // A4 is taller than wide, and the printable area sits inside the sheet.
    EXPECT_GT(pages.sheetRect().height(), pages.sheetRect().width());
    EXPECT_TRUE(pages.sheetRect().contains(pages.printableRect()));

    QTextDocument shortOne;
    shortOne.setHtml(rows(3));
    HtmlPages one(PaperChoice::a4().layout);
    ASSERT_TRUE(one.render(shortOne));
    EXPECT_EQ(one.pageCount(), 1);
    QTextDocument emptyOne;
    // An empty document still counts as one page.
    ASSERT_TRUE(one.render(emptyOne));
    EXPECT_EQ(one.pageCount(), 1);
}

TEST(HtmlPagesTest, TheCallbackStopsTheWork)
{
    QTextDocument document;
    document.setHtml(rows(400));
    HtmlPages pages(PaperChoice::a4().layout);
    // The callback returns true at zero-based page 2, and rendering stops with pageCount 2, so
    // that page is not counted.
    EXPECT_FALSE(pages.render(document, [](int page) { return page == 2; }));
    EXPECT_EQ(pages.pageCount(), 2);
}

TEST(HtmlPagesTest, PrintingARangeGivesThosePagesCutToTheDocument)
{
    QTextDocument document;
    document.setHtml(rows(400));
    HtmlPages pages(PaperChoice::a4().layout);
    ASSERT_TRUE(pages.render(document));
    const int total = pages.pageCount();

    struct Case { int first, last, expected; };
    // Ranges are one-based: 1..9999 is cut to all total pages, 2..3 gives two pages, and
    // total..9999 gives only the last page.
    for (const Case c : {Case{1, 9999, total}, Case{2, 3, 2}, Case{total, 9999, 1}}) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(pages.layout());
        QList<int> printed;
        ASSERT_TRUE(pages.print(writer, c.first, c.last, [&](int page) {
            printed.append(page);
            return false;
        }));
        EXPECT_EQ(printed.size(), c.expected);
        // The callback sees zero-based numbers, so printing from page 2 reports 1 first.
        EXPECT_EQ(printed.first(), c.first - 1);
        EXPECT_EQ(pdfPages(buffer.data()), c.expected) << c.first << "-" << c.last;
    }
}

TEST(HtmlPagesTest, APageIsPaintedAtAnySize)
{
    QTextDocument document;
    document.setHtml(QStringLiteral("<p style='font-size:40pt'>XXXXXXXX</p>"));
    HtmlPages pages(PaperChoice::a4().layout);
    ASSERT_TRUE(pages.render(document));
    // 210 by 297 pixels keeps A4's proportions at one pixel per millimetre.
    QImage image(210, 297, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    pages.paintPage(painter, 0, QRectF(0, 0, 210, 297));
    pages.paintPage(painter, 5, QRectF(0, 0, 210, 297)); // no such page: nothing
    painter.end();
    int dark = 0;
    // Counts dark pixels in the top 60 rows, where the 40pt text lands once the page is scaled
    // down to the image.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 210; ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20);
}

} // namespace
