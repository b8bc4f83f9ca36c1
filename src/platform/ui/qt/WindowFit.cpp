#include "platform/ui/qt/WindowFit.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <functional>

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

// The width the values of `column` need (the title's included).
int neededWidth(QTableView* view, int column)
{
    // Public as the item view's, protected as the table's.
    return std::max(titleWidth(view->horizontalHeader(), column),
                    static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(column));
}

} // namespace

void fitColumns(QTableView* view, int stretch, int stretchMinimum, int giveWay)
{
    QHeaderView* header = view->horizontalHeader();
    const int columns = header->count();
    int used = 0;
    for (int c = 0; c < columns; ++c) {
        if (view->isColumnHidden(c))
            continue;
        const int needed = neededWidth(view, c);
        if (c == stretch) {
            stretchMinimum = std::max(stretchMinimum, titleWidth(header, c));
            continue;
        }
        header->resizeSection(c, needed);
        used += header->sectionSize(c); // never below the header's least section size
    }
    if (stretch < 0 || stretch >= columns || view->isColumnHidden(stretch))
        return;
    int room = view->viewport()->width() - used;
    if (room < stretchMinimum && giveWay >= 0 && giveWay < columns && giveWay != stretch && !view->isColumnHidden(giveWay)) {
        const int given = std::min(stretchMinimum - room, header->sectionSize(giveWay) - titleWidth(header, giveWay));
        if (given > 0) {
            header->resizeSection(giveWay, header->sectionSize(giveWay) - given);
            room += given;
        }
    }
    header->resizeSection(stretch, std::max(stretchMinimum, room));
}

namespace {

void fitDesigned(QTableView* view, const QHash<int, int>& designed, const QSet<int>& exact, int giveWay)
{
    QHeaderView* header = view->horizontalHeader();
    int used = 0;
    for (int c = 0; c < header->count(); ++c) {
        if (view->isColumnHidden(c))
            continue;
        const int width = designed.value(c, 0);
        if (width > 0 && exact.contains(c))
            header->resizeSection(c, width);
        else
            header->resizeSection(c, std::max(width, neededWidth(view, c)));
        used += header->sectionSize(c);
    }
    // Too wide for the view: the column `giveWay` gives up what is missing, down to its title.
    const int missing = used - view->viewport()->width();
    if (missing > 0 && giveWay >= 0 && giveWay < header->count() && !view->isColumnHidden(giveWay))
        header->resizeSection(giveWay, std::max(titleWidth(header, giveWay), header->sectionSize(giveWay) - missing));
}

// Runs `fit` whenever the grid's rows, values or width change.
class ColumnsFitted : public QObject
{
public:
    ColumnsFitted(QTableView* view, std::function<void()> fitting) : QObject(view), m_fit(std::move(fitting))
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
    void fit() { m_fit(); }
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

    std::function<void()> m_fit;
    bool m_scheduled = false;
};

} // namespace

void keepColumnsFitted(QTableView* view, int stretch, int stretchMinimum, int giveWay)
{
    new ColumnsFitted(view, [=] { fitColumns(view, stretch, stretchMinimum, giveWay); });
}

void keepDesignedWidths(QTableView* view, const QHash<int, int>& designed, const QSet<int>& exact, int giveWay)
{
    new ColumnsFitted(view, [view, designed, exact, giveWay] { fitDesigned(view, designed, exact, giveWay); });
}

int captionWidth(const QString& caption)
{
    // Window managers draw the caption in a bold type about the size of the application's; the
    // bar's own buttons (minimise, maximise, close) and its margins take about 120 pixels.
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption) + 120;
}

void keepCaptionWhole(QWidget* window)
{
    window->setMinimumWidth(std::max(window->minimumWidth(), captionWidth(window->windowTitle())));
}

} // namespace platform::ui
