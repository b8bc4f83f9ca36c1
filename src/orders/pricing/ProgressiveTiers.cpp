/*
 * Decides which progressive-discount tier of a product row applies and builds the strip that shows
 * the tiers. slotEligible filters the eight slots. tierForQuantity and applyTypedQuantity use it
 * to price a row for a quantity, while tierPrice, priceBestTier and buildTierStrip use it to show
 * each tier's price. All prices go through PriceMath, so the strip, the scale price and the item
 * totals agree to the cent. ST_PROGR decides where the ST of each path comes from.
 */
#include "orders/pricing/ProgressiveTiers.h"
#include "core/directives/TDiretivas.h"

#include "orders/pricing/LocalST.h"
#include "orders/pricing/PriceMath.h"
#include "platform/os/Formats.h"

namespace orders::pricing {


// Each slot is compared against every lower slot, eligible or not, so eligible slots have strictly
// rising discounts. With DESCTOPADR 2 and discounts 5, 3, 6 in slots 0 to 2, slot 1 fails (3 is
// not above 5) while slots 0 and 2 count.
bool slotEligible(const ProductRow& row, int slot)
{
    const auto i = std::size_t(slot);
    if (row.qtde[i] <= 0 || !(row.desc[i] > row.DESCTOPADR))
        return false;
    for (std::size_t lower = 0; lower < i; ++lower)
        if (!(row.desc[i] > row.desc[lower]))
            return false;
    return true;
}

TierHit tierForQuantity(const ProductRow& row, int quantity, Money defaultST, const core::TDiretivas& directives)
{
    const bool withST = directives.ST_PROGR == QLatin1String("S");
    TierHit hit;
    hit.discount = row.DESCTOPADR;
    if (withST)
        hit.st = defaultST;
    // Scanning from slot 7 down, the first eligible slot the quantity reaches wins. That is the
    // reached slot with the greatest discount: with slots at 10 (5 %) and 20 (8 %), 15 gets 5 %
    // and 25 gets 8 %. With no hit the defaults above stay and found is false.
    for (int n = TierSlots - 1; n >= 0; --n) {
        if (slotEligible(row, n) && row.qtde[std::size_t(n)] <= quantity) {
            hit.found = true;
            hit.discount = row.desc[std::size_t(n)];
            if (withST)
                hit.st = row.VLST[std::size_t(n)]; // every slot has its own ST
            break;
        }
    }
    return hit;
}

int TierStrip::highlightedColumn(int quantity) const
{
    // The result is the rightmost column whose quantity is at most the given one. A quantity below
    // every column gives -1.
    for (int c = int(columns.size()) - 1; c >= 0; --c)
        if (quantity >= columns[std::size_t(c)].quantity)
            return c;
    return -1;
}

int tierStripRowCount(const core::TDiretivas& d)
{
    // The count must match the cells that buildTierStrip puts in each column. For example,
    // ST_PROGR "O" with prices shown gives 4.
    return 2 + (isSOrO(d.ST_PROGR) ? 1 : 0) + (d.EXIBE_PRECO_ESCALA != QLatin1String("N") ? 1 : 0);
}

Money itemSTAtTier(const ProductRow& row, int slot, const core::TDiretivas& d, bool branchUsesST)
{
    // As typing the tier's quantity prices the row (applyTypedQuantity).
    if (d.ST_PROGR == QLatin1String("S"))
        return row.VLST[std::size_t(slot)];
    if (d.ST_PROGR == QLatin1String("O"))
        return row.ST_BKP;
    // Only here do branchUsesST and USA_ST matter. The "S" and "O" cases above return their ST
    // whatever the branch does.
    if (!isSOrO(d.USA_ST) || !branchUsesST)
        return Money();
    return computeLocalST(TaxParameters::of(row, row.STFIX, -1), row.desc[std::size_t(slot)], row.PRECO).ST;
}

Money tierPrice(const ProductRow& row, int slot, const core::TDiretivas& d, bool branchUsesST)
{
    const Money st = d.PRECO_ESCALA_ST == QLatin1String("S") ? itemSTAtTier(row, slot, d, branchUsesST) : Money();
    return itemNetWithST(row.PRECO, row.desc[std::size_t(slot)], st);
}

void priceBestTier(ProductRow& row, const core::TDiretivas& d, bool branchUsesST)
{
    if (!row.MELHOR_PRECO)
        return;
    // Eligible slots have rising discounts: the last one is the best.
    int best = -1;
    for (int n = 0; n < TierSlots; ++n)
        if (slotEligible(row, n))
            best = n;
    // With no eligible slot, the existing scale price is kept but cut to cents.
    row.MELHOR_PRECO = best >= 0 ? tierPrice(row, best, d, branchUsesST) : shownAmount(*row.MELHOR_PRECO);
}

TierStrip buildTierStrip(const ProductRow& row, const core::TDiretivas& d, bool branchUsesST)
{
    TierStrip strip;
    const bool stRow = isSOrO(d.ST_PROGR);
    const bool priceRow = d.EXIBE_PRECO_ESCALA != QLatin1String("N");
    const bool priceWithST = d.PRECO_ESCALA_ST == QLatin1String("S");
    for (int n = 0; n < TierSlots; ++n) {
        if (!slotEligible(row, n))
            continue;
        const auto i = std::size_t(n);
        TierStrip::Column column;
        column.slot = n;
        column.quantity = row.qtde[i];
        // The quantity is padded to two digits, so 5 shows as "05".
        column.cells << QStringLiteral("%1").arg(row.qtde[i], 2, 10, QLatin1Char('0')) << platform::os::Formats::twoDecimals(row.desc[i]);
        // The tier's price as an item bought at that tier counts it, so that the strip, the
        // grid's scale price and the item agree to the cent.
        const QString price = platform::os::Formats::twoDecimals(tierPrice(row, n, d, branchUsesST)).rightJustified(6);
        if (stRow) {
            column.cells << (branchUsesST ? platform::os::Formats::twoDecimals(shownAmount(row.VLST[i])) : QString());
            if (priceRow)
                column.cells << price;
        } else if (priceRow) {
            column.cells << price;
        }
        strip.columns.push_back(std::move(column));
    }
    if (!strip.columns.empty()) {
        strip.labels << QStringLiteral("Qtde >= ") << QStringLiteral("Desconto");
        if (stRow) {
            strip.labels << (branchUsesST ? QStringLiteral("ST unit.") : QStringLiteral("..."));
            if (priceRow)
                strip.labels << (priceWithST ? QStringLiteral("Preço+ST") : QStringLiteral("Preço"));
        } else if (priceRow) {
            strip.labels << QStringLiteral("Preço");
        }
    }
    return strip;
}

StripCellStyle stripCellStyle(const TierStrip& strip, int column, int row, int quantity)
{
    if (row == 0 || column == 0)
        return StripCellStyle::Label;
    // Row 0 and column 0 are painted as labels. Only the column whose band holds the quantity is
    // painted as reached.
    if (column - 1 == strip.highlightedColumn(quantity))
        return StripCellStyle::Reached;
    return StripCellStyle::Value;
}

void applyTypedQuantity(ProductRow& row, const QString& typedText, const core::TDiretivas& d, bool branchUsesST,
                        bool inserting)
{
    const Money defaultST = row.ST_BKP;
    bool isNumber = false;
    // Text that is not a whole number prices as quantity 0. That reaches no slot, since eligible
    // slots have quantities above 0.
    int quantity = typedText.trimmed().toInt(&isNumber);
    if (!isNumber)
        quantity = 0;
    const TierHit hit = tierForQuantity(row, quantity, defaultST, d);
    const Money st = d.ST_PROGR == QLatin1String("S") ? hit.st.value_or(defaultST) : defaultST;
    // With "N" the tier changes only the discount. A new row keeps its own discount when no tier
    // is reached and DESCTOPADR is not above 0; an edited row falls back to DESCTOPADR. The ST
    // comes from the local computation, not from the tier.
    if (d.ST_PROGR == QLatin1String("N")) {
        if (hit.found || hit.discount > Money())
            row.DESCONTO = hit.discount;
        else if (!inserting)
            row.DESCONTO = row.DESCTOPADR;
        // The unit values as an item counts them: cut to cents.
        row.VRUNIT = netUnitPrice(row.PRECO, row.DESCONTO);
        row.VRLIQ = row.VRUNIT;
        if (isSOrO(d.USA_ST) && branchUsesST) {
            const LocalST local = computeLocalST(TaxParameters::of(row, row.STFIX, -1), hit.discount, row.PRECO);
            row.ST = local.ST;
            row.VRLIQ = *row.VRUNIT + local.ST.truncatedToCents();
        }
        return;
    }
    // With "S" the tier's own ST becomes the fixed ST, or the default when no tier is reached; any
    // other value uses ST_BKP. ST and VRLIQ change only where the branch uses ST.
    row.DESCONTO = hit.discount;
    row.STFIX = st;
    row.VRUNIT = netUnitPrice(row.PRECO, row.DESCONTO);
    if (branchUsesST) {
        row.ST = st;
        row.VRLIQ = *row.VRUNIT + st.truncatedToCents();
    }
}

} // namespace orders::pricing
