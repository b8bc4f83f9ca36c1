// The order window's product search: the query header, the filter radios, the product grid's
// columns and the search widgets.
#include "orders/window/TFrmPedidos.h"

#include "orders/items/ItemCommit.h"
#include "orders/items/ItemList.h"
#include "orders/kits/KitPurchase.h"
#include "orders/kitsui/TFrmListKits.h"
#include "orders/pricing/OrderPricing.h"
#include "orders/pricing/SelectedProduct.h"
#include "orders/promotions/TermPromotions.h"

#include "core/mainwindow/WindowColour.h"
#include "core/routines/Routines.h"
#include "core/routines/TStr.h"
#include "orders/CustomerSearch.h"
#include "orders/Installments.h"
#include "orders/transmission/OrderTransmission.h"
#include "orders/window/HeaderLookup.h"
#include "orders/window/OrderDialogs.h"
#include "orders/products/ProductSearch.h"
#include "orders/productsui/ProductFilterPanel.h"
#include "orders/productsui/ProductGridModel.h"
#include "orders/productsui/ProductSearchWidgets.h"
#include "orders/productsui/TFrmPesquisaForn.h"
#include "platform/db/Statement.h"
#include "platform/os/Formats.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace orders {

// --- product search ----------------------------------------------------------------------------------

void TFrmPedidos::wireProductSearch()
{
    const core::TDiretivas& d = m_session->directives();
    m_productSearch = std::make_unique<ProductSearch>(m_session->db(), m_session->Sessao(), d);
    m_productSearch->validateHeader = [this] { return !ValidateHeader(true); };
    m_productSearch->orderHasItems = [this] { return m_session->hasItems(); };
    m_productSearch->header = [this] {
        ProductQueryHeader h;
        h.orderId = m_session->orderKey();
        h.existingOrder = m_session->Tag > 0;
        h.customer = m_session->rowValue(HeaderRow::Customer).value_or(0);
        h.branch = m_session->rowValue(HeaderRow::Branch).value_or(0);
        h.condition = m_session->rowValue(HeaderRow::Condition).value_or(0);
        h.term = m_session->rowValue(HeaderRow::Term).value_or(0);
        // The selected term's cost factor (CUSTO_FIN); empty counts as 1.
        h.termCostFactor = readTermCostFactor(m_session->db(), m_session->Sessao(), h.term);
        return h;
    };

    // The filter radios go before the Kits button.
    if (auto* kinds = findChild<QWidget*>(QStringLiteral("panTiposBusca"))) {
        m_filterRadios = new ProductFilterPanel(d, kinds, false);
        static_cast<QHBoxLayout*>(kinds->layout())->insertWidget(0, m_filterRadios);
        // Tab goes from the stock filter through the radios that are tab stops, in their
        // order, and on to "Exportar" and "Sair" (the radios are made after the buttons).
        QWidget* previous = m_btnFiltro;
        for (QRadioButton* radio : m_filterRadios->radios()) {
            if (!(radio->focusPolicy() & Qt::TabFocus))
                continue;
            QWidget::setTabOrder(previous, radio);
            previous = radio;
        }
        QWidget::setTabOrder(previous, m_btnExportar);
        QWidget::setTabOrder(m_btnExportar, m_btnSair);
    }

    // The grid shows the product list; the titles the set-up and the screen texts gave stay.
    QList<ProductGridColumn> columns;
    const QList<ProductGridColumn> defaults = defaultProductGridColumns(d);
    for (int c = 0; c < m_produtosModel->columnCount(); ++c) {
        const QStandardItem* title = m_produtosModel->horizontalHeaderItem(c);
        ProductGridColumn column;
        column.field = title ? title->data(Qt::UserRole).toString() : QString();
        for (const ProductGridColumn& known : defaults)
            if (known.field.compare(column.field, Qt::CaseInsensitive) == 0)
                column = known;
        column.title = title ? title->text() : QString();
        column.visible = !m_gridProdutos->isColumnHidden(c);
        columns.append(column);
    }
    m_productWidgets = std::make_unique<ProductSearchWidgets>(
        *m_productSearch, d,
        ProductSearchWidgets::Widgets{m_edConsulta, m_pinsereProd, m_gridProdutos, m_btnFiltro, m_filterRadios});
    ProductGridModel& model = m_productWidgets->model();
    model.setColumns(columns);
    model.setLinkColour(core::toQColor(core::colorFromText(QStringLiteral("ffff99"))));
    model.lineName = [this](int code) { return m_pricing ? m_pricing->lineName(code) : QString(); };
    // Every column as wide as its title and values need, the description taking the rest of the
    // width (its whole text is its hint).
    QHeaderView* header = m_gridProdutos->horizontalHeader();
    header->setMinimumSectionSize(20);
    // Fitted to the rows in sight: a long list is laid out again as each group of its rows
    // arrives, and measuring a thousand rows' texts in every column each time (the default) made
    // the grid cost nearly as much as the query.
    header->setResizeContentsPrecision(0);
    for (int c = 0; c < columns.size(); ++c) {
        m_gridProdutos->setColumnWidth(c, columns[c].width);
        m_gridProdutos->setColumnHidden(c, !columns[c].visible);
        header->setSectionResizeMode(c, columns[c].field == u"DESCRICAO_COMPLETA" ? QHeaderView::Stretch
                                                                                  : QHeaderView::ResizeToContents);
    }
    m_productWidgets->message = [](const QString& text, const QString& title, bool onTop) {
        platform::ui::Dialogs::current().show(platform::ui::Message{text, title, platform::ui::Icon::Error,
                                                                    platform::ui::Buttons::Ok, platform::ui::Answer::None,
                                                                    onTop});
    };
    m_productWidgets->waitBox = [this](const QString& text) { ShowWaitBox(false, true, text); };
    m_productWidgets->hideWait = [this] { ShowWaitBox(true, false, {}); };
    m_productWidgets->supplierSearch = [this]() -> std::optional<QString> {
        const ProductQueryHeader h = m_productSearch->header();
        return ShowSupplierSearch(this, m_session->db(), m_session->Sessao(), h.customer, h.branch, h.condition, h.term,
                                  m_session->directives().FONTE_CLARA_RODAPE != QLatin1String("N"));
    };
    connect(m_btnConsulta, &QPushButton::clicked, this, [this] {
        runGuarded([this] {
            if (ValidateHeader(true) || !m_edConsulta->isVisible() || !m_edConsulta->isEnabled())
                return;
            m_edConsulta->setFocus(Qt::OtherFocusReason);
            m_productSearch->searchEnter(false);
        });
    });
}

} // namespace orders
