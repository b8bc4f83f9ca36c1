// The order window's items grid: the item list the window and its session share, and the grid.
#include "orders/window/TFrmPedidos.h"

#include "orders/items/ItemCommit.h"
#include "orders/items/ItemList.h"
#include "orders/pricing/OrderPricing.h"
#include "orders/pricing/OrderTotals.h"
#include "orders/products/ProductSearch.h"
#include "orders/productsui/ProductSearchWidgets.h"
#include "orders/window/ItemsGridWidgets.h"

#include "platform/ui/Dialogs.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace orders {

namespace {

// While the mouse is over "Sair" the button takes no focus: the click that closes the window
// leaves the header lookups and the search box without their exit checks and commit.
class LeaveButtonHover : public QObject
{
public:
    explicit LeaveButtonHover(QPushButton* button) : QObject(button), m_button(button)
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_button && event->type() == QEvent::Enter)
            m_button->setFocusPolicy(Qt::NoFocus);
        else if (watched == m_button && event->type() == QEvent::Leave)
            m_button->setFocusPolicy(Qt::StrongFocus);
        return QObject::eventFilter(watched, event);
    }

private:
    QPushButton* m_button;
};

} // namespace

void TFrmPedidos::wireItemsGrid()
{
    auto list = std::make_unique<items::ItemList>(*m_session, [this] { return m_cipher; });
    m_itemList = list.get();
    m_session->setItems(std::move(list));

    m_itemList->lineName = [this](int code) { return m_pricing->lineName(code); };
    m_itemList->orderMinimum = [this] { return m_pricing->orderMinimum(); };
    m_itemList->showRefusal = [this](const pricing::InvalidQuantity& refusal) { presentRefusal(refusal); };
    m_itemList->recalcTotals = [this] { RecalcTotals(); };
    // The product list is never emptied while it holds quantities that are not items yet.
    m_itemList->emptyProductList = [this] {
        commitTypedQuantities();
        m_productSearch->store().replaceRows({});
    };

    // The columns the set-up and the screen texts gave the grid.
    QList<GridColumn> columns;
    for (int c = 0; c < m_itensModel->columnCount(); ++c) {
        const QStandardItem* title = m_itensModel->horizontalHeaderItem(c);
        GridColumn column;
        column.field = title ? title->data(Qt::UserRole).toString() : QString();
        column.title = title ? title->text() : QString();
        column.visible = !m_gridItens->isColumnHidden(c);
        columns.append(column);
    }
    m_itemsGrid = new ItemsGridWidgets(*m_itemList, m_gridItens, columns, this);
    new LeaveButtonHover(m_btnSair);
    m_itemsGrid->commitTypedQuantities = [this] { commitTypedQuantities(); };
    m_itemsGrid->enterDone = [this] {
        // Nothing of the product list is left to commit: the grid's own focus-in committed it.
        m_productSearch->store().replaceRows({});
        m_pinsereProd->setFixedHeight(1);
        m_pinsereProd->hide();
        if (m_edConsulta->isVisible() && m_edConsulta->isEnabled())
            m_edConsulta->setFocus(Qt::OtherFocusReason);
    };
}

void TFrmPedidos::commitTypedQuantities()
{
    if (m_typedPending)
        EdConsultaEnter();
}

void TFrmPedidos::releaseItemsGrid()
{
    // The list belongs to the session, which goes before the window's widgets do.
    if (m_itemList) {
        m_itemList->aboutToChange = nullptr;
        m_itemList->changed = nullptr;
        m_itemList->recalcTotals = nullptr;
        m_itemList->emptyProductList = nullptr;
    }
    m_gridItens->setModel(m_itensModel);
    delete m_itemsGrid;
    m_itemsGrid = nullptr;
}

} // namespace orders
