#pragma once

#include "core/directives/TDiretivas.h"
#include "orders/manager/OrderManager.h"
#include "orders/manager/ReturnView.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QFrame;
class QPushButton;
class QSplitter;
class QTableView;

namespace core {
class PriceCipher;
}

namespace platform::html {
class LocalHtmlView;
}

namespace core {
struct PathConfig;
struct TConfigCon;
} // namespace core

namespace orders {

class OrderListModel;

// What the order manager needs from the program around it.
struct OrderManagerContext
{
    platform::db::Connection& db;
    platform::db::Transaction& sessao;
    const core::TDiretivas& directives; // the program's current directives
    core::TConfigCon& config;
    core::PathConfig& paths;
    std::function<void(int order)> openOrderForm;            // the order entry window, modal
    std::function<void(int previousProgram)> runConnectWorkflow;
    std::function<void()> preselectSend;
    const core::PriceCipher* priceCipher = nullptr;  // the items' prices are enciphered with it
    std::function<QUrl()> lastLogoAddress = {};      // the main window's last logo page
};

// `TFrmConsultaPedido`: the stored orders, marked and acted on.
class TFrmConsultaPedido : public QWidget
{
    Q_OBJECT

public:
    explicit TFrmConsultaPedido(OrderManagerContext context, QWidget* parent = nullptr);
    ~TFrmConsultaPedido() override;

    OrderListModel* model() const { return m_model; }
    QPushButton* button(const QString& name) const;
    QTableView* grid() const { return m_grid; }
    platform::html::LocalHtmlView* htmlWebLogo() const { return m_htmlWebLogo; }

    // `Fecha`: the list again with its filter, on the same order when it is still there.
    void Fecha();
    // The list read again for the orders stored while the window stayed open (an order window
    // just closed): like `Fecha`, but the marks made on orders still listed are kept.
    void refreshList();

    void Button1Click();         // transmit
    void Button2Click();         // edit
    void cxbExcluirPedidoClick(); // delete
    void cxButton3Click();        // shortage order of the current order
    void Button5Click();         // leave

    // A column title clicked: the list sorted by that column, on its first row.
    void cxgPedidosDBTableView1ColumnHeaderClick(int column, Qt::SortOrder order);
    // A double click on the splitter: the grid collapses or takes the viewer's room back.
    void jvOutlookSplitter1DblClick();
    // The top panel's proportions, the return viewer closed, the logo page and the pictures.
    void FormResize();

    // The return viewer `htmlExibeRet` below the grid: the current order's return, whole
    // (`Button4Click`) or its own block (`Button3Click`), and its print (`btnImprimeRetClick`).
    void Button4Click();
    void Button3Click();
    void btnImprimeRetClick();
    platform::html::LocalHtmlView* htmlExibeRet() const { return m_htmlExibeRet; }
    QSplitter* jvOutlookSplitter1() const { return m_jvOutlookSplitter1; }

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void closeReturnViewer();
    void showLogo();
    void reopenList(bool keepMarks);
    void setFilter(const QString& fat);
    void currentChanged();
    void createReturnViewer(QBoxLayout* layout);
    void showReturn(const platform::os::Result<std::optional<ReturnView::Shown>>& shown);

    OrderManagerContext m_context;
    core::TDiretivas m_windowDirectives;
    OrderManager m_manager;
    OrderTransmission m_transmission;
    OrderListModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QFrame* m_panel2 = nullptr;
    QWidget* m_gridPanel1 = nullptr;
    QFrame* m_panelDivide = nullptr;
    platform::html::LocalHtmlView* m_htmlWebLogo = nullptr;
    QUrl m_logoShown;
    QString m_fat = QStringLiteral("T");
    ReturnView m_returnView;
    platform::html::LocalHtmlView* m_htmlExibeRet = nullptr;
    QSplitter* m_jvOutlookSplitter1 = nullptr;
};

} // namespace orders
