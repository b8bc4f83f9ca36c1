/*
 * Rejects any text containing "%", and rewrites all other text with searchBoxText, clamping the
 * cursor into the new length; fixup applies the same rewrite.
 */
#include "orders/productsui/SearchTextValidator.h"

#include "orders/products/SearchKinds.h"

namespace orders {

QValidator::State SearchTextValidator::validate(QString& input, int& position) const
{
    if (input.contains(QLatin1Char('%')))
        return Invalid;
    const QString upper = searchBoxText(input);
    if (upper != input) {
        input = upper;
        position = std::min(position, int(input.size()));
    }
    return Acceptable;
}

void SearchTextValidator::fixup(QString& input) const
{
    input = searchBoxText(input);
}

} // namespace orders
