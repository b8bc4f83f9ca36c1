/*
 * A column-picking dialog and the grid corner button that opens it. The dialog lists the offered
 * columns as checkable items in the order of m_columns, so item i matches column i in chosen and
 * showNames; OK accepts only while at least one item is checked. installTitleArrow attaches a
 * TitleArrow to the table's corner button. The TitleArrow paints the corner as a header cell with
 * a down arrow. On a click it asks the callback for the columns, runs the dialog modally and hides
 * or shows grid columns by their index.
 */
#include "orders/productsui/ColumnChooser.h"

#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStyleOptionHeader>
#include <QPainter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace orders {

ColumnChooser::ColumnChooser(QList<Column> columns, QWidget* parent) : QDialog(parent), m_columns(std::move(columns))
{
    setObjectName(QStringLiteral("JvDBGridSelectColumnForm"));
    setWindowTitle(QStringLiteral("Selecionar colunas"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("clbList"));
    for (const Column& column : m_columns) {
        auto* item = new QListWidgetItem(m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Items get no text here; showNames sets it just below and again on each toggle of the
        // checkbox.
        item->setCheckState(column.shown ? Qt::Checked : Qt::Unchecked);
    }
    m_realNames = new QCheckBox(QStringLiteral("[Exibir com nome real]"), this);
    m_realNames->setObjectName(QStringLiteral("cbWithFieldName"));
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_realNames, 1);
    bottom->addWidget(m_ok);
    auto* page = new QVBoxLayout(this);
    page->addWidget(m_list, 1);
    page->addLayout(bottom);
    // Called before the signal is connected, so the list starts with the titles (the checkbox
    // starts unchecked).
    showNames();
    connect(m_realNames, &QCheckBox::toggled, this, &ColumnChooser::showNames);
    connect(m_ok, &QPushButton::clicked, this, &ColumnChooser::okClicked);
    resize(260, 320);
}

QList<ColumnChooser::Column> ColumnChooser::chosen() const
{
    // A copy of the columns as given, with only shown replaced by each item's check state.
    QList<Column> out = m_columns;
    for (int i = 0; i < out.size(); ++i)
        out[i].shown = m_list->item(i)->checkState() == Qt::Checked;
    return out;
}

void ColumnChooser::showNames()
{
    const bool real = m_realNames->isChecked();
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column& column = m_columns[i];
        // A column without a title is listed by its field.
        m_list->item(i)->setText(real || column.title.trimmed().isEmpty() ? column.field : column.title);
    }
}

void ColumnChooser::okClicked()
{
    // The first checked item accepts the dialog. With none checked, a warning appears and the
    // dialog stays open.
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked) {
            accept();
            return;
        }
    platform::ui::warning(QStringLiteral("Ao menos uma coluna deve ficar visível"), windowTitle());
}

namespace {

// The grid's corner button drawn as a title cell with an arrow, opening the chooser.
class TitleArrow : public QObject
{
public:
    TitleArrow(QTableView* grid, QAbstractButton* corner, std::function<QList<ColumnChooser::Column>()> offered)
        : QObject(corner), m_grid(grid), m_corner(corner), m_offered(std::move(offered))
    {
        corner->setObjectName(QStringLiteral("TitleArrow"));
        corner->setToolTip(QStringLiteral("Selecionar colunas"));
        // The corner no longer selects every cell (the grid selects one cell at a time anyway).
        QObject::disconnect(corner, nullptr, grid, nullptr);
        QObject::connect(corner, &QAbstractButton::clicked, this, [this] { choose(); });
        corner->installEventFilter(this);
        corner->update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the corner's Paint events are handled; every other event returns false and reaches
        // the button as usual.
        if (watched != m_corner || event->type() != QEvent::Paint)
            return false;
        QPainter painter(m_corner);
        QStyleOptionHeader cell;
        cell.initFrom(m_corner);
        cell.state = QStyle::State_Enabled | QStyle::State_Raised;
        // A pressed corner is drawn sunken, otherwise raised.
        if (m_corner->isDown())
            cell.state = QStyle::State_Enabled | QStyle::State_Sunken;
        cell.rect = m_corner->rect();
        cell.position = QStyleOptionHeader::OnlyOneSection;
        // The style leaves its own clip behind: the title cell is drawn in a state of its own.
        painter.save();
        m_corner->style()->drawControl(QStyle::CE_Header, &cell, &painter, m_corner);
        painter.restore();
        // The arrow: a small triangle pointing down, in the titles' colour.
        const int half = std::max(3, std::min(m_corner->width(), m_corner->height()) / 4);
        const QPointF centre = QRectF(m_corner->rect()).center();
        const QPointF tip[] = {centre + QPointF(-half, -half / 2.0), centre + QPointF(half, -half / 2.0),
                               centre + QPointF(0, half / 2.0 + 1)};
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_corner->palette().color(QPalette::ButtonText));
        painter.drawPolygon(tip, 3);
        // Returning true stops the button's own painting, so only the header cell and the arrow
        // appear.
        return true;
    }

private:
    void choose()
    {
        const QList<ColumnChooser::Column> columns = m_offered();
        // An empty offer opens no dialog.
        if (columns.isEmpty())
            return;
        // The dialog is parented to the grid's top-level window and destroyed when choose returns.
        ColumnChooser chooser(columns, m_grid->window());
        if (chooser.exec() != QDialog::Accepted)
            return;
        // Each column's index is a grid column, hidden when its item was left unchecked.
        for (const ColumnChooser::Column& column : chooser.chosen())
            m_grid->setColumnHidden(column.index, !column.shown);
    }

    QTableView* m_grid;
    QAbstractButton* m_corner;
    std::function<QList<ColumnChooser::Column>()> m_offered;
};

} // namespace

void installTitleArrow(QTableView* grid, std::function<QList<ColumnChooser::Column>()> offered)
{
    // The corner button is enabled so that it takes clicks.
    grid->setCornerButtonEnabled(true);
    // Only the first direct child button gets the arrow, and the loop returns after it, so the
    // callback is moved once. The TitleArrow is a child of the corner and goes with it. With no
    // such button, nothing is installed.
    for (QAbstractButton* corner : grid->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        new TitleArrow(grid, corner, std::move(offered));
        return;
    }
}

} // namespace orders
