#pragma once

#include "core/directives/TDiretivas.h"
#include "orders/products/ProductRow.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orders::pricing {

inline constexpr int TierSlots = 8;

using core::isSOrO;

// A slot counts when its quantity is above 0, its discount above the standard discount and
// above the discount of every lower slot (slot 0 to 7).
bool slotEligible(const ProductRow& row, int slot);

// TierForQuantity: the tier a quantity reaches on a product row.
struct TierHit
{
    bool found = false;
    Money discount;          // the tier's, else DESCTOPADR
    std::optional<Money> st; // only with ST_PROGR "S": the tier's ST, else the default ST
    bool operator==(const TierHit&) const = default;
};
TierHit tierForQuantity(const ProductRow& row, int quantity, Money defaultST, const core::TDiretivas& directives);

// The strip "Desconto Progressivo" of the selected product: the label column and one column per
// eligible slot, in slot order.
struct TierStrip
{
    struct Column
    {
        int slot = 0;     // 0..7
        int quantity = 0; // the slot's least quantity
        QStringList cells; // row 0 quantity, row 1 discount, then ST and/or price
    };
    QStringList labels;
    std::vector<Column> columns;

    bool visible() const { return !columns.empty(); }
    // The tier column (index into columns) whose band holds the quantity: from its own quantity
    // up to the next column's, the last without an upper end; -1 below the first.
    int highlightedColumn(int quantity) const;
};

// Rows of the strip's grid, fixed when the window is created.
int tierStripRowCount(const core::TDiretivas& directives);
TierStrip buildTierStrip(const ProductRow& row, const core::TDiretivas& directives, bool branchUsesST);
// The ST per unit an item of the row gets when its quantity reaches the tier of `slot`: the
// tier's own with ST_PROGR "S", the product's with "O", else the local ST at the tier's discount
// (none where the branch or USA_ST takes no ST). The strip's price row adds this one.
Money itemSTAtTier(const ProductRow& row, int slot, const core::TDiretivas& directives, bool branchUsesST);
// The price of one unit at the tier of `slot` as an item bought there counts it: its net price cut
// to cents, plus (with PRECO_ESCALA_ST "S") the ST it gets there cut to cents. The strip's price
// row and the grid's "Pr. Escala" (at the best tier) show it.
Money tierPrice(const ProductRow& row, int slot, const core::TDiretivas& directives, bool branchUsesST);
// "Pr. Escala" (MELHOR_PRECO) of a row that has one: the price of its best tier as the strip shows
// it, when its tiers are in its slots; otherwise the best price its query or tier load gave,
// cut to cents. An empty one stays empty.
void priceBestTier(ProductRow& row, const core::TDiretivas& directives, bool branchUsesST);

// How a cell of the strip is painted: `column` counts the label column as 0.
enum class StripCellStyle { Label, Value, Reached };
StripCellStyle stripCellStyle(const TierStrip& strip, int column, int row, int quantity);

// Typing a quantity in the product grid's quantity column, while the strip shows and the row is
// edited (`inserting`: the row is a new one rather than an edited one): the row's discount,
// unit value, fixed ST, ST and net value for the tier the typed text reaches.
void applyTypedQuantity(ProductRow& row, const QString& typedText, const core::TDiretivas& directives,
                        bool branchUsesST, bool inserting = false);

} // namespace orders::pricing
