#include "platform/html/HtmlPages.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

#include <memory>

namespace platform::html {

namespace {

// Margins of the stand-in paper; a real printer gives its own.
const QMarginsF StandInMargins(10, 10, 10, 10);

} // namespace

PaperChoice PaperChoice::a4()
{
    PaperChoice choice;
    choice.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, StandInMargins, QPageLayout::Millimeter);
    return choice;
}

PaperChoice PaperChoice::defaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return a4();
    QPrinter printer(info, QPrinter::HighResolution);
    PaperChoice choice;
    choice.layout = printer.pageLayout();
    if (!choice.layout.isValid())
        return a4();
    choice.fromPrinter = true;
    choice.printerName = info.printerName();
    return choice;
}

HtmlPages::HtmlPages(QPageLayout layout) : m_layout(std::move(layout))
{
    // The document lays its fonts out at the resolution pictures record at.
    m_resolution = QPicture().logicalDpiY();
    if (m_resolution <= 0)
        m_resolution = 96;
}

QRectF HtmlPages::sheetRect() const
{
    return QRectF(m_layout.fullRectPixels(m_resolution));
}

QRectF HtmlPages::printableRect() const
{
    return QRectF(m_layout.paintRectPixels(m_resolution));
}

bool HtmlPages::render(const QTextDocument& document, const PageCallback& callback)
{
    m_pages.clear();
    const std::unique_ptr<QTextDocument> copy(document.clone());
    const QRectF area = printableRect();
    copy->setPageSize(area.size());
    // A document without text still prints one (empty) page.
    const int count = std::max(1, copy->pageCount());
    for (int index = 0; index < count; ++index) {
        if (callback && callback(index))
            return false;
        QPicture picture;
        QPainter painter(&picture);
        // Text without a colour of its own is drawn with the pen of the moment. The layout sets
        // black, which the recording painter already has, so nothing would be recorded and the
        // text would take whatever pen paints the picture later: record it.
        painter.setPen(Qt::NoPen);
        painter.setPen(Qt::black);
        const QRectF view(0, index * area.height(), area.width(), area.height());
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        copy->documentLayout()->draw(&painter, context);
        painter.end();
        m_pages.append(picture);
    }
    return true;
}

void HtmlPages::paintPage(QPainter& painter, int index, const QRectF& sheet) const
{
    if (index < 0 || index >= pageCount())
        return;
    const QRectF full = sheetRect();
    const QRectF area = printableRect();
    painter.save();
    painter.translate(sheet.topLeft());
    painter.scale(sheet.width() / full.width(), sheet.height() / full.height());
    painter.translate(area.topLeft() - full.topLeft());
    painter.setClipRect(QRectF(QPointF(0, 0), area.size()), Qt::IntersectClip);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawPicture(0, 0, m_pages.at(index));
    painter.restore();
}

bool HtmlPages::print(QPagedPaintDevice& device, int first, int last, const PageCallback& callback) const
{
    first = std::max(1, first);
    last = std::min(last, pageCount());
    if (first > last)
        return true;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // The painter of a paged device starts at the printable area, in device pixels.
    const double scale = double(device.logicalDpiY()) / m_resolution;
    const QSizeF area = printableRect().size();
    for (int number = first; number <= last; ++number) {
        if (callback && callback(number - 1)) {
            painter.end();
            return false;
        }
        if (number > first)
            device.newPage();
        painter.save();
        painter.scale(scale, scale);
        painter.setClipRect(QRectF(QPointF(0, 0), area));
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawPicture(0, 0, m_pages.at(number - 1));
        painter.restore();
    }
    return painter.end();
}

} // namespace platform::html
