/*
 * Implements a drop-down combo whose popup is a row-selecting table over a standard item model,
 * with every cell of a row carrying that row's key under a private role. setRows and setCurrentKey
 * block signals, so only a user activation or the customer type-ahead emits chosen with a key.
 * currentKey reads the key back from column 0 of the current row, and showPopup widens the table
 * to fit its columns before opening.
 */
#include "orders/window/HeaderLookup.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTableView>

namespace orders {

namespace {
// Role under which each cell stores its row's key; only column 0 is ever read back.
constexpr int KeyRole = Qt::UserRole + 1;
}

HeaderLookup::HeaderLookup(HeaderRow row, QWidget* parent)
    : QComboBox(parent), m_row(row), m_model(new QStandardItemModel(this)), m_view(new QTableView(this))
{
    setEditable(false);
    setFocusPolicy(Qt::StrongFocus);
    setInsertPolicy(QComboBox::NoInsert);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setShowGrid(false);
    setModel(m_model);
    setView(m_view);
    // activated comes only from user picks, not from setCurrentIndex, so selection made by the
    // window never reaches chosen.
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QVariant key = m_model->index(index, 0).data(KeyRole);
        if (key.isValid())
            emit chosen(key.toInt());
    });
}

void HeaderLookup::setRows(const QStringList& titles, const QList<QStringList>& rows, const QList<int>& keys,
                           int textColumn)
{
    // Blocking signals keeps clear() and the reset of the current index from emitting anything
    // while the rows are replaced.
    const QSignalBlocker block(this);
    m_model->clear();
    m_model->setColumnCount(int(titles.size()));
    m_model->setHorizontalHeaderLabels(titles);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QList<QStandardItem*> items;
        for (qsizetype c = 0; c < titles.size(); ++c) {
            // Texts of the load are shown as they are, never interpreted.
            auto* item = new QStandardItem(rows[r].value(c));
            // keys.value(r) gives 0 when there are fewer keys than rows, so such rows carry key 0.
            item->setData(keys.value(r), KeyRole);
            items.append(item);
        }
        m_model->appendRow(items);
    }
    m_textColumn = textColumn;
    setModelColumn(textColumn);
    // No row is current after a load; the window selects by key afterwards.
    setCurrentIndex(-1);
}

void HeaderLookup::setCurrentKey(const std::optional<int>& key)
{
    const QSignalBlocker block(this);
    // An absent key, or one not among the rows, leaves no current row (index -1); with duplicate
    // keys the first row wins.
    int found = -1;
    if (key) {
        for (int r = 0; r < m_model->rowCount(); ++r) {
            if (m_model->index(r, 0).data(KeyRole).toInt() == *key) {
                found = r;
                break;
            }
        }
    }
    setCurrentIndex(found);
}

std::optional<int> HeaderLookup::currentKey() const
{
    // Index -1 is reported as no key rather than key 0.
    if (currentIndex() < 0)
        return std::nullopt;
    return m_model->index(currentIndex(), 0).data(KeyRole).toInt();
}

void HeaderLookup::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Only the customer lookup gets type-ahead; other lookups, keys without printable text and
    // Ctrl combinations keep the combo's own handling.
    if (m_row != HeaderRow::Customer || text.isEmpty() || !text[0].isPrint() || event->modifiers() & Qt::ControlModifier) {
        QComboBox::keyPressEvent(event);
        return;
    }
    // A pause longer than the platform's keyboard input interval starts a new prefix: "S" then "I"
    // typed quickly search "SI", while "I" after a pause searches "I" alone.
    if (!m_lastTyped.isValid() || m_lastTyped.elapsed() > QApplication::keyboardInputInterval())
        m_typed.clear();
    m_lastTyped.start();
    m_typed += text.toUpper();
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QModelIndex cell = m_model->index(r, m_textColumn);
        // Case-insensitive match on the shown column; the topmost row with the prefix wins, and
        // with no match the current row stays.
        if (cell.data().toString().toUpper().startsWith(m_typed)) {
            // Landing on the row already current emits nothing.
            if (r != currentIndex()) {
                setCurrentIndex(r);
                emit chosen(m_model->index(r, 0).data(KeyRole).toInt());
            }
            break;
        }
    }
    // Accepted even without a match, so the combo's own key search does not also run.
    event->accept();
}

void HeaderLookup::showPopup()
{
    m_view->resizeColumnsToContents();
    int width = 0;
    for (int c = 0; c < m_model->columnCount(); ++c)
        width += m_view->columnWidth(c);
    // Summed column widths plus 30 pixels, never narrower than the field itself.
    m_view->setMinimumWidth(std::max(width + 30, this->width()));
    QComboBox::showPopup();
}

} // namespace orders
