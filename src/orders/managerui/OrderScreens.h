#pragma once

#include "orders/managerui/TFrmConsultaPedido.h"

#include <QObject>
#include <QPointer>

namespace orders {

// The main window's openers of the order screens. The order entry window opens modally for a
// new order or a stored one (`OpenOrderForm`); the order manager exists at most once, shown
// without waiting and freed when it closes (`ShowOrderManager`). An order closed with
// "Exportar" brings the order manager up, also when the order was opened from it; an order
// manager already open reads its list again whenever an order window closes.
class OrderScreens : public QObject
{
    Q_OBJECT

public:
    // The manager's context (its order opener is replaced by OpenOrderForm); the order entry
    // window takes mainWindow's icon.
    OrderScreens(OrderManagerContext context, QWidget* mainWindow, QObject* parent = nullptr);
    ~OrderScreens() override;

    // The order entry window for `order` (-1: a new one); returns when it has closed, with the
    // user back on `cameFrom` when given (the order manager), else on the main window.
    void OpenOrderForm(int order, QWidget* cameFrom = nullptr);
    // Creates the order manager when there is none, and brings it up.
    void ShowOrderManager();

    TFrmConsultaPedido* orderManager() const { return m_orderManager; }
    bool orderManagerOpen() const { return !m_orderManager.isNull(); }
    void closeOrderManager();

private:
    OrderManagerContext m_context;
    QWidget* m_mainWindow;
    QPointer<TFrmConsultaPedido> m_orderManager;
};

} // namespace orders
