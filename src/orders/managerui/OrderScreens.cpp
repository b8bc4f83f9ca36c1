#include "orders/managerui/OrderScreens.h"

#include "orders/window/TFrmPedidos.h"

#include <exception>

namespace orders {

OrderScreens::OrderScreens(OrderManagerContext context, QWidget* mainWindow, QObject* parent)
    : QObject(parent), m_context(std::move(context)), m_mainWindow(mainWindow)
{
    // "Editar Pedido": the order opens over the order manager, and closing it goes back there.
    m_context.openOrderForm = [this](int order) { OpenOrderForm(order, m_orderManager); };
}

OrderScreens::~OrderScreens()
{
    delete m_orderManager.data();
}

void OrderScreens::OpenOrderForm(int order, QWidget* cameFrom)
{
    const bool exported = TFrmPedidos::ShowOrder(m_context.db, m_context.sessao, m_context.directives, order,
                                                 m_mainWindow, m_context.priceCipher, cameFrom);
    // An order manager left open behind the order window lists the order as it now stands: one
    // the user just keyed must not look missing there.
    if (m_orderManager)
        m_orderManager->refreshList();
    if (!exported)
        return;
    // The order was exported: the order manager comes up to send it. Whatever goes wrong there
    // leaves the order stored as it is.
    try {
        ShowOrderManager();
    } catch (const std::exception& e) {
        qWarning("Tessora: the order manager did not open after an export: %s", e.what());
    }
}

void OrderScreens::ShowOrderManager()
{
    if (!m_orderManager)
        m_orderManager = new TFrmConsultaPedido(m_context);
    m_orderManager->showMaximized();
    m_orderManager->raise();
    m_orderManager->activateWindow();
}

void OrderScreens::closeOrderManager()
{
    if (m_orderManager)
        m_orderManager->close();
}

} // namespace orders
