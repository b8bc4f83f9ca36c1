#pragma once

#include "core/directives/TDiretivas.h"
#include "orders/manager/OrderManager.h"
#include "orders/manager/ReturnView.h"

#include <QWidget>

#include <functional>

class QBoxLayout;
class QPushButton;
class QSplitter;
class QTableView;

namespace platform::html {
class LocalHtmlView;
}

namespace exchange {
struct PathConfig;
struct TConfigCon;
} // namespace exchange

namespace orders {

class OrderListModel;

// What the order manager needs from the program around it.
struct OrderManagerContext
{
    platform::db::Connection& db;
    platform::db::Transaction& sessao;
    const core::TDiretivas& directives; // the program's current directives
    exchange::TConfigCon& config;
    exchange::PathConfig& paths;
    std::function<void(int order)> openOrderForm;            // the order entry window, modal
    std::function<void(int previousProgram)> runConnectWorkflow;
    std::function<void()> preselectSend;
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

    // `Fecha`: the list again with its filter, on the same order when it is still there.
    void Fecha();

    void Button1Click();         // transmit
    void Button2Click();         // edit
    void cxbExcluirPedidoClick(); // delete
    void cxButton3Click();        // shortage order of the current order
    void Button5Click();         // leave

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

private:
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
    QString m_fat = QStringLiteral("T");
    ReturnView m_returnView;
    platform::html::LocalHtmlView* m_htmlExibeRet = nullptr;
    QSplitter* m_jvOutlookSplitter1 = nullptr;
};

} // namespace orders
