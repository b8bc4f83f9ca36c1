#pragma once

class QString;

namespace orders {
class HeaderLookup;
class TFrmPedidos;
} // namespace orders

// The order entry window driven from the keyboard, as its users fill it.
namespace testing_support {

// Lets the window's queued work (list drops, focus moves, idle commits) run.
void settle();
// Picks the row `steps` down in the dropped-down list of a lookup and confirms it.
void pickFromList(orders::HeaderLookup* lookup, int steps = 1);
// Customer, branch, condition and term, each the first choice, from the keyboard.
void fillHeaderFromTheKeyboard(orders::TFrmPedidos& window);
// A text typed into the search box and Enter, as the user searches.
void searchFromTheKeyboard(orders::TFrmPedidos& window, const QString& text);
// The row of a product in the product list; -1 when the list does not show it.
int productRowOf(orders::TFrmPedidos& window, int product);

} // namespace testing_support
