#pragma once

#include "orders/pricing/ExactDecimal.h"
#include "platform/os/Money.h"

#include <QString>

namespace orders::pricing {

using platform::os::Money;
using platform::os::Rounding;

// The one money policy of the order screens; every figure of the pricing goes through here.
//
// - A value that a currency column stores (unit value, ST, scale price, tier ST) is computed
//   exactly and rounded once, to four places, ties to even: what storing a computed value in a
//   currency column did. Never truncated.
// - The order totals take the net unit price truncated toward zero to whole cents,
//   Trunc(PRECO x (1 - D/100) x 100) / 100, exactly: 10.00 at 3.33 % is 9.66, and 1.15 at 0 %
//   stays 1.15. The total of a line is that net price times the quantity, exact.
// No rounding mode lives anywhere else: each rounding names its rule here.
inline constexpr Rounding StoredRounding = Rounding::HalfEven;

// 1 - D/100, exact.
ExactDecimal discountFactor(Money discountPercent);

// price x (1 - D/100) as a currency column stores it (four places).
Money unitValue(Money price, Money discountPercent);

// price x (1 - D/100) truncated toward zero to whole cents: the net unit price of the totals.
Money netUnitPrice(Money price, Money discountPercent);

// A money amount as every screen shows it: cut toward zero to whole cents, as the totals cut the
// net price and the ST. A value a currency column keeps with four places (an ST of 14.1575, a
// price of 12.3450) is shown as the amount the totals count (14,15; 12,34), so that one amount
// reads the same wherever it is shown and the values of a line add up to what is shown beside
// them.
Money shownAmount(Money amount);

} // namespace orders::pricing

namespace orders::pricing {

// The one rule of every total of an order (the footer, the items' subtotals, the instalments,
// the order manager's list and the minimum checks): an item counts its quantity times the net
// unit price truncated to cents plus its ST truncated to cents; a total is the sum of its items.
// The item list's values follow it: VRLIQ is the net unit price truncated to cents, VRLIQST
// that plus the ST truncated to cents, SUBTOTAL the quantity times VRLIQST. The ST counts only
// where it applies (the branch uses ST and USA_ST is "S" or "O").
Money itemNetWithST(Money price, Money discountPercent, Money st);
Money itemSubtotal(int quantity, Money price, Money discountPercent, Money st, bool stApplies);

} // namespace orders::pricing
