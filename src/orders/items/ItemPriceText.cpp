#include "orders/items/ItemPriceText.h"

#include "core/cipher/PriceCipher.h"
#include "platform/os/Formats.h"

#include <stdexcept>

namespace orders::items {

using platform::os::Money;

QString priceNumberText(Money value)
{
    return platform::os::Formats::twoDecimals(value);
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

QString encipherItemNumber(const core::PriceCipher* cipher, Money value)
{
    if (!cipher)
        throw std::runtime_error(NoCipherText);
    auto text = cipher->encipherPriceText(priceNumberText(value));
    if (!text.ok())
        throw std::runtime_error(text.error().toStdString());
    return text.value();
}

} // namespace orders::items
