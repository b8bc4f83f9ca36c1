/*
 * Measures, with the widgets' own fonts and style metrics, whether a table view's or a label's
 * texts fit the room the widget gives them, and returns one readable entry for each text that does
 * not. Neither function changes the widget. Both read its geometry at the moment of the call, so
 * the result holds only for the layout the window has then. An empty list means nothing was found
 * cut.
 */
#include "support/TextsWhole.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTableView>

namespace testing_support {

QStringList cutGridTexts(const QTableView* view)
{
    QStringList cut;
    const QAbstractItemModel* model = view->model();
    const QHeaderView* header = view->horizontalHeader();
    // A cell's text has the style's margin on either side.
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    for (int c = 0; c < model->columnCount(); ++c) {
        // Hidden columns are skipped whole, so neither their title nor their cells are reported.
        if (view->isColumnHidden(c))
            continue;
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        const int width = header->sectionSize(c);
        // The title in bold with a margin each side, and the sort marker where it shows.
        QFont bold = header->font();
        bold.setBold(true);
        int titleNeeded = QFontMetrics(bold).horizontalAdvance(title) + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin);
        // When the sort marker is on this column, the header's own size hint replaces the
        // estimate, because the hint includes the marker's room.
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == c)
            titleNeeded = header->sectionSizeHint(c);
        if (titleNeeded > width)
            cut << QStringLiteral("title \"%1\" (%2 of %3 px)").arg(title).arg(width).arg(titleNeeded);
        // Compares the column's right edge in viewport coordinates with the viewport's width. A
        // column at 600 px that is 150 px wide ends at 750 and is reported in a 700 px grid.
        if (header->sectionViewportPosition(c) + width > view->viewport()->width())
            cut << QStringLiteral("column \"%1\" beyond the grid's edge").arg(title);
        for (int r = 0; r < model->rowCount(); ++r) {
            // Rows that start below the viewport's bottom are skipped. A row only partly in view
            // is still measured.
            if (view->isRowHidden(r) || view->rowViewportPosition(r) > view->viewport()->height())
                continue;
            const QModelIndex index = model->index(r, c);
            const QString text = index.data(Qt::DisplayRole).toString();
            const QVariant font = index.data(Qt::FontRole);
            // A font the model gives for the cell wins over the view's font, so bold or larger
            // cells are measured as they are drawn.
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : view->font());
            if (metrics.horizontalAdvance(text) + margin > width)
                cut << QStringLiteral("\"%1\" under \"%2\"").arg(text, title);
        }
    }
    return cut;
}

QStringList cutLabelText(const QLabel* label)
{
    QStringList cut;
    const QFontMetrics metrics(label->font());
    const QRect room = label->contentsRect();
    // Wrapped labels are judged on height alone. The text is laid out in the contents width with
    // the label's alignment, and the box's height is compared with the room's height.
    if (label->wordWrap()) {
        const QRect needed = metrics.boundingRect(room, Qt::TextWordWrap | int(label->alignment()), label->text());
        if (needed.height() > room.height())
            cut << QStringLiteral("\"%1\" needs %2 px of height, has %3").arg(label->text()).arg(needed.height()).arg(room.height());
        return cut;
    }
    const QStringList lines = label->text().split(u'\n');
    // Unwrapped text takes one line spacing per line, minus the last line's leading. Three lines
    // at 17 px spacing with 1 px leading need 50 px.
    if (metrics.lineSpacing() * int(lines.size()) - metrics.leading() > room.height())
        cut << QStringLiteral("\"%1\" needs %2 px of height, has %3")
                   .arg(label->text())
                   .arg(metrics.lineSpacing() * int(lines.size()))
                   .arg(room.height());
    // Each line's width is checked on its own, so a long second line is reported even when the
    // first fits.
    for (const QString& line : lines)
        if (metrics.horizontalAdvance(line) > room.width())
            cut << QStringLiteral("\"%1\" needs %2 px of width, has %3").arg(line).arg(metrics.horizontalAdvance(line)).arg(room.width());
    return cut;
}

} // namespace testing_support
