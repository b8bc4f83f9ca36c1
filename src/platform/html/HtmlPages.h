#pragma once

#include <QList>
#include <QPageLayout>
#include <QPicture>
#include <QRectF>

#include <functional>

class QPainter;
class QPagedPaintDevice;
class QTextDocument;

namespace platform::html {

// The paper an HTML document is laid out on: the default printer's page, or A4 when the machine
// has no default printer.
struct PaperChoice
{
    QPageLayout layout;
    bool fromPrinter = false;   // false: no default printer, A4 stands in
    QString printerName;

    static PaperChoice defaultPrinter();
    static PaperChoice a4();
};

// An HTML document cut into printed pages. The document is laid out once on the paper's
// printable area at the layout resolution; each page is kept as a recorded picture, so that a
// preview paints it at any size and a printer gets the same pages.
class HtmlPages
{
public:
    // Called before each page with the page's number (from 0); true stops the work.
    using PageCallback = std::function<bool(int page)>;

    explicit HtmlPages(QPageLayout layout);

    // Lays the document out and records every page. False when the callback stopped it (the
    // pages recorded so far stay).
    bool render(const QTextDocument& document, const PageCallback& callback = {});

    int pageCount() const { return int(m_pages.size()); }
    const QPicture& page(int index) const { return m_pages.at(index); }
    const QPageLayout& layout() const { return m_layout; }
    // Layout pixels per inch (both ways) of the recorded pages.
    int resolution() const { return m_resolution; }
    // The whole sheet and the printable area inside it, in layout pixels.
    QRectF sheetRect() const;
    QRectF printableRect() const;

    // Paints page `index` so that the whole sheet fills `sheet` (painter coordinates).
    void paintPage(QPainter& painter, int index, const QRectF& sheet) const;

    // Prints pages first to last (counted from 1, the last cut to the page count) onto a
    // printer or PDF writer whose page layout has been set to this one. False when the callback
    // stopped it or the device could not be painted on.
    bool print(QPagedPaintDevice& device, int first, int last, const PageCallback& callback = {}) const;

private:
    QPageLayout m_layout;
    int m_resolution;
    QList<QPicture> m_pages;
};

} // namespace platform::html
