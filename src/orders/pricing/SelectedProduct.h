#pragma once

#include "core/directives/TDiretivas.h"
#include "orders/pricing/ProgressiveTiers.h"
#include "orders/pricing/QuantityRules.h"
#include "orders/pricing/TierLoader.h"
#include "orders/products/ProductRowStore.h"
#include "orders/products/QueryProducts.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::db {
class Connection;
class Statement;
class Transaction;
} // namespace platform::db

namespace orders::pricing {

// The calculated columns of a product row: VRUNIT, PER_DESC_PRECO_FABRICA, ST and VRLIQ.
void calculateProductRow(ProductRow& row, const core::TDiretivas& directives, bool branchUsesST);
// The row priced for the quantity it holds: when the row has tiers, the one the quantity
// reaches gives its discount, unit value and ST, as typing that quantity does (so a product the
// order holds is listed as its item was priced); then the calculated columns.
void priceForQuantity(ProductRow& row, const core::TDiretivas& directives, bool branchUsesST);

// The active ingredient as the detail area shows it: the first "-" taken out.
QString activeIngredientText(const QString& principio);

// The quantity typed into a row's quantity cell: empty is 0; digits only, at most six (what the
// column holds). A longer or other text is refused (nothing), never cut.
std::optional<int> typedQuantity(const QString& text);

// What the detail area under the product grid shows for the selected row.
struct ProductDetail
{
    QString activeIngredient;
    QString reference;
    TierStrip strip;
    double princRefWidthFactor = 0.86; // panPrincRef width as a share of panInfoProd
    bool validityShown = false;
    QString validity;
    bool validityExpired = false; // the date in red
    QString barcode;
    // Unit mode: whether the grid lets the quantity column be edited on this row.
    bool quantityEditable = true;
};

// Removes the order's own item of a product in one unit (never a kit or bonus item of the
// same product) and its deciphered copy, and commits, when a quantity is cleared.
class OwnItemRemoval
{
public:
    OwnItemRemoval(platform::db::Connection& db, platform::db::Transaction& sessao);
    ~OwnItemRemoval();
    OwnItemRemoval(const OwnItemRemoval&) = delete;
    OwnItemRemoval& operator=(const OwnItemRemoval&) = delete;
    // `unit` empty: the unit is not in use and the item goes whatever its unit. True when an item went.
    bool remove(const QString& orderKey, int product, const QString& unit);

private:
    platform::db::Transaction& m_sessao;
    std::unique_ptr<platform::db::Statement> m_item;
    std::unique_ptr<platform::db::Statement> m_itemAnyUnit;
    std::unique_ptr<platform::db::Statement> m_copy;
    std::unique_ptr<platform::db::Statement> m_copyAnyUnit;
};

// The selected row of the product list: the detail shown when the selection arrives, the rules
// run when it leaves, and what entering or clearing a quantity does.
class SelectedProduct
{
public:
    // What the header and the window say at the moment of the call.
    struct Context
    {
        TierRequest header;         // customer, branch, condition, term (product and stock per row)
        bool panelVisible = false;  // PinsereProd
        bool branchUsesST = false;
        Money orderMinimum;
        bool quantityColumnSelected = false;
    };

    // `unitList`: the list of products with a quantity and their unit (unit mode), else nullptr.
    // `tiers`: the loader of mode "F" (nullptr otherwise).
    SelectedProduct(const core::TDiretivas& directives, ProductRowStore& store, std::vector<UnitListRow>* unitList,
                    TierLoader* tiers);

    std::function<Context()> context;
    // Tells the user why a quantity was refused (the window's dialog); without it, a message box.
    std::function<void(const InvalidQuantity&)> showRefusal;
    // A quantity became 0 on a row: the window removes the row's own item (OwnItemRemoval).
    std::function<void(const ProductRow&)> quantityCleared;

    // MemoriaProdutoAfterScroll: nothing for an empty list. `rowEditing`: the row is being edited.
    std::optional<ProductDetail> selectionMoved(bool rowEditing = false);
    // MemoriaProdutoBeforeScroll: the quantity rules, the unit list, the promotion flag. Never
    // throws. False when the quantity was refused (it went back to what the row had when the
    // selection arrived, and the user was told).
    bool leavingRow();
    // The quantity rules alone (Enter or Esc in the quantity column): the same undo.
    bool checkCurrentQuantity(bool showMessages = true);

    // MemoriaProdutoQTDESetText: false (and the quantity unchanged) for a refused text.
    bool setQuantityText(const QString& text);
    // Sets the current row's quantity (the grid's editor already checked the text) and runs
    // the change rules: a quantity of 0 removes the row's own item.
    void setQuantity(int quantity);
    // The grid already wrote the current row's quantity: only the change rules run.
    void quantityChanged();

    // The quantity the current row had when the selection arrived or last passed the rules.
    int acceptedQuantity() const { return m_acceptedQuantity; }

private:
    Context currentContext() const;
    Money otherRowsValue(int current) const;
    bool unitListHas(const QString& code) const;

    const core::TDiretivas& m_directives;
    ProductRowStore& m_store;
    std::vector<UnitListRow>* m_unitList;
    TierLoader* m_tiers;
    int m_acceptedQuantity = 0;
};

} // namespace orders::pricing
