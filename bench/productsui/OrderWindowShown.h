#pragma once

#include "BenchOptions.h"
#include "orders/window/TFrmPedidos.h"
#include "support/OrderWindowKeys.h"

#include <QApplication>

namespace bench {

// A new order in the real order window, shown at 1366 x 768 with its header (customer, branch,
// condition, term) chosen from the keyboard as an order taker does: where the window benches start.
inline void showNewOrder(orders::TFrmPedidos& window)
{
    if (!window.openOrder(-1))
        fail(QStringLiteral("the order window did not open"));
    window.resize(1366, 768);
    window.show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    testing_support::fillHeaderFromTheKeyboard(window);
}

} // namespace bench
