#include "platform/ui/qt/WindowFit.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace platform::ui {

namespace {

// The width a title needs: its text in the header's type (bold, as the styles draw the titles
// of the current column) and the section's margins; the sort marker's room only on the column
// that shows it (the header's own hint keeps that room on every column).
int titleWidth(const QHeaderView* header, int section)
{
    if (!header->isSortIndicatorShown() || header->sortIndicatorSection() == section)
        return header->sectionSizeHint(section);
    QFont bold = header->font();
    bold.setBold(true);
    const QString title = header->model()->headerData(section, header->orientation()).toString();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return QFontMetrics(bold).horizontalAdvance(title) + 4 * margin;
}

} // namespace

void fitColumns(QTableView* view, int stretch, int stretchMinimum)
{
    QHeaderView* header = view->horizontalHeader();
    const int columns = header->count();
    int used = 0;
    for (int c = 0; c < columns; ++c) {
        if (view->isColumnHidden(c))
            continue;
        // Public as the item view's, protected as the table's.
        const int needed = std::max(titleWidth(header, c), static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(c));
        if (c == stretch) {
            stretchMinimum = std::max(stretchMinimum, titleWidth(header, c));
            continue;
        }
        header->resizeSection(c, needed);
        used += header->sectionSize(c); // never below the header's least section size
    }
    if (stretch >= 0 && stretch < columns && !view->isColumnHidden(stretch))
        header->resizeSection(stretch, std::max(stretchMinimum, view->viewport()->width() - used));
}

namespace {

class ColumnsFitted : public QObject
{
public:
    ColumnsFitted(QTableView* view, int stretch, int stretchMinimum)
        : QObject(view), m_view(view), m_stretch(stretch), m_stretchMinimum(stretchMinimum)
    {
        view->viewport()->installEventFilter(this);
        QAbstractItemModel* model = view->model();
        connect(model, &QAbstractItemModel::modelReset, this, &ColumnsFitted::schedule);
        connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnsFitted::schedule);
        connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnsFitted::schedule);
        connect(model, &QAbstractItemModel::dataChanged, this, &ColumnsFitted::schedule);
        fit();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            fit();
        return false;
    }

private:
    void fit() { fitColumns(m_view, m_stretch, m_stretchMinimum); }
    // Once the view has laid out the changed rows, and once for a burst of changes (a grid
    // filled cell by cell).
    void schedule()
    {
        if (m_scheduled)
            return;
        m_scheduled = true;
        QMetaObject::invokeMethod(this, [this] {
            m_scheduled = false;
            fit();
        }, Qt::QueuedConnection);
    }

    QTableView* m_view;
    int m_stretch;
    int m_stretchMinimum;
    bool m_scheduled = false;
};

} // namespace

void keepColumnsFitted(QTableView* view, int stretch, int stretchMinimum)
{
    new ColumnsFitted(view, stretch, stretchMinimum);
}

void keepCaptionWhole(QWidget* window)
{
    // Window managers draw the caption in a bold type about the size of the application's; the
    // bar's own buttons (minimise, maximise, close) and its margins take about 120 pixels.
    QFont caption = QApplication::font();
    caption.setBold(true);
    const int needed = QFontMetrics(caption).horizontalAdvance(window->windowTitle()) + 120;
    window->setMinimumWidth(std::max(window->minimumWidth(), needed));
}

} // namespace platform::ui
