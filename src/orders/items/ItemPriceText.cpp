#include "orders/items/ItemPriceText.h"

#include "platform/os/Formats.h"

namespace orders::items {

using platform::os::Money;

QString priceNumberText(Money value)
{
    return platform::os::Formats::formatFloat(u"0.00", value);
}

std::optional<Money> readPriceNumberText(QStringView text)
{
    QString t = text.trimmed().toString();
    if (t.isEmpty())
        return std::nullopt;
    if (t.contains(u',')) {
        // Decimal comma: every point is a thousands separator of the grouped form.
        t.remove(u'.');
    } else {
        // No comma: a single point followed by the decimals is a decimal point, any other point
        // groups thousands.
        const qsizetype point = t.lastIndexOf(u'.');
        const bool decimalPoint = point >= 0 && t.count(u'.') == 1 && t.size() - point - 1 <= 2;
        if (decimalPoint)
            t[point] = u',';
        else
            t.remove(u'.');
    }
    return Money::parseBrazilian(t, platform::os::Rounding::HalfAwayFromZero);
}

} // namespace orders::items
