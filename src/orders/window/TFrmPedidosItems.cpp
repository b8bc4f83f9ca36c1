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

#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace orders {

void TFrmPedidos::wireItemsGrid()
{
    const core::TDiretivas& d = m_session->directives();
    auto list = std::make_unique<items::ItemList>(*m_session, [this] { return m_cipher; });
    m_itemList = list.get();
    m_session->setItems(std::move(list));

    // The product lines' names, for the "Linha" column of an order split by line.
    auto lines = std::make_shared<std::vector<pricing::ProductLine>>();
    if (d.SEPARA_LINHA == u"S" || d.SEPARA_LINHA == u"O")
        *lines = pricing::loadProductLines(m_session->db(), m_session->Sessao(), d, -1);
    m_itemList->lineName = [lines](int code) {
        QString name;
        for (const pricing::ProductLine& line : *lines)
            if (line.code == code)
                name = line.name;
        return name;
    };
    m_itemList->orderMinimum = [this] { return pricing::OrderPricing(*m_session).orderMinimum(); };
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
    const QList<items::TypedLine> lines = items::typedLines(m_productSearch->store());
    if (lines.isEmpty())
        return;
    runGuarded([&] {
        items::ItemCommit commit(*m_session, m_cipher);
        const items::CommitOutcome out = commit.commit(lines);
        // Quantities already in the order write nothing, and the list stays as it is.
        if (out.written > 0 || !out.ok()) {
            m_session->items().reopen(m_session->orderKey());
            RecalcTotals();
        }
        if (!out.ok())
            platform::ui::error(out.error);
    });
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
