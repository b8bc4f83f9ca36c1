#include "orders/pricing/PriceMath.h"

#include "platform/os/Formats.h"

namespace orders::pricing {

ExactDecimal discountFactor(Money discountPercent)
{
    return ExactDecimal::fromInteger(1) - ExactDecimal::fromMoney(discountPercent).percentFraction();
}

Money unitValue(Money price, Money discountPercent)
{
    return (ExactDecimal::fromMoney(price) * discountFactor(discountPercent)).toMoney(StoredRounding);
}

Money netUnitPrice(Money price, Money discountPercent)
{
    // Truncating to four places first and then to cents is the same as truncating the exact
    // value to cents: both cut toward zero.
    return (ExactDecimal::fromMoney(price) * discountFactor(discountPercent))
        .toMoney(Rounding::Truncate)
        .truncatedToCents();
}

Money shownAmount(Money amount)
{
    return amount.truncatedToCents();
}

} // namespace orders::pricing

namespace orders::pricing {

Money itemNetWithST(Money price, Money discountPercent, Money st)
{
    return netUnitPrice(price, discountPercent) + st.truncatedToCents();
}

Money itemSubtotal(int quantity, Money price, Money discountPercent, Money st, bool stApplies)
{
    return (stApplies ? itemNetWithST(price, discountPercent, st) : netUnitPrice(price, discountPercent)).times(quantity);
}

} // namespace orders::pricing
