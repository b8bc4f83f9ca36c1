#pragma once

#include "core/directives/TDiretivas.h"
#include "orders/products/ProductRow.h"

#include <QString>

#include <optional>

namespace orders {

// What a key in the product grid does (the grid's key-down and key-press rules); the window
// carries it out.
enum class GridKeyAction {
    Pass,                 // the key goes on to the grid or its editor
    Drop,                 // the key is dropped (with `message` when not empty)
    MoveToQuantity,       // Enter/Esc outside the quantity column: to the row's QTDE cell
    TypeIntoQuantity,     // a digit outside the quantity column: to the row's QTDE cell, typed there
    CheckQuantityAndClose, // Enter/Esc in the quantity column: the quantity rules, then close the panel
    WideSearch,           // F4: the description search again, matching anywhere
    ReferenceSearch,      // F6: the reference products of the current row
};

struct GridKeyResult
{
    GridKeyAction action = GridKeyAction::Pass;
    QString message;
    QString caption;
};

// `key` is a Qt::Key value, `text` the character it types (empty for none); `field` the selected
// column's field name.
GridKeyResult productGridKey(int key, const QString& text, const ProductRow* row, const QString& field,
                             const core::TDiretivas& directives);

// Why a row refuses typing: the stock rule, then the kit rule (empty when it accepts).
struct QuantityRefusal
{
    QString message;
    QString caption;
    bool refused() const { return !caption.isEmpty(); }
};
QuantityRefusal quantityRefusal(const ProductRow& row, const core::TDiretivas& directives);

// The quantity text rule of the editor and of pasting: up to six digits (what QTDE holds),
// nothing else. nullopt when refused.
std::optional<int> quantityFromText(const QString& text);

} // namespace orders
