/*
 * Drives the order window through simulated key clicks, draining its event queue after each group
 * of keys so tests follow the same path a user's typing takes. The helpers run in order against
 * one window: header lookups are filled top to bottom, each picked or confirmed before the next is
 * touched, and searching types into the search box. pickFromList expects the lookup's list to be
 * dropped down already. productRowOf reads the product search's store directly to find the row of
 * a product code.
 */
#include "support/OrderWindowKeys.h"

#include "orders/window/HeaderLookup.h"
#include "orders/products/ProductSearch.h"
#include "orders/window/TFrmPedidos.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace testing_support {

using orders::HeaderRow;

void settle()
{
    // Several passes rather than one: events posted while earlier ones are handled get a later
    // pass to run in.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

void pickFromList(orders::HeaderLookup* lookup, int steps)
{
    settle();
    // ASSERT_TRUE in a void helper returns only from this helper; the calling test is marked
    // failed but goes on.
    ASSERT_TRUE(lookup->view()->isVisible()) << lookup->objectName().toStdString();
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(lookup->view(), Qt::Key_Down);
    // With steps = 1, one Down and then Return confirm the row just below the current one.
    QTest::keyClick(lookup->view(), Qt::Key_Return);
    settle();
}

void fillHeaderFromTheKeyboard(orders::TFrmPedidos& w)
{
    auto* customer = w.lookup(HeaderRow::Customer);
    // The customer lookup takes Down and Return on its own widget, without pickFromList's check
    // that a list is showing.
    QTest::keyClick(customer, Qt::Key_Down);
    QTest::keyClick(customer, Qt::Key_Return);
    settle();
    auto* branch = w.lookup(HeaderRow::Branch);
    pickFromList(branch);
    QTest::keyClick(branch, Qt::Key_Return);
    settle();
    auto* condition = w.lookup(HeaderRow::Condition);
    pickFromList(condition);
    QTest::keyClick(condition, Qt::Key_Return);
    settle();
    QTest::keyClick(w.lookup(HeaderRow::Term), Qt::Key_Return);
    settle();
}

void searchFromTheKeyboard(orders::TFrmPedidos& window, const QString& text)
{
    // Key clicks reach the search box only once its window is active and it holds focus.
    QApplication::setActiveWindow(&window);
    window.EdConsulta()->setFocus();
    settle();
    // Cleared first so the typed text does not join what an earlier search left.
    window.EdConsulta()->clear();
    QTest::keyClicks(window.EdConsulta(), text);
    QTest::keyClick(window.EdConsulta(), Qt::Key_Return);
    settle();
}

int productRowOf(orders::TFrmPedidos& window, int product)
{
    const auto& store = window.productSearch().store();
    for (int i = 0; i < store.count(); ++i)
        if (store.row(i).CODIGO.trimmed().toInt() == product)
            return i;
    return -1;
}

} // namespace testing_support
