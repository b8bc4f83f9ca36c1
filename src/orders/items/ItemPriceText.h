#pragma once

#include "platform/os/Money.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace core {
class PriceCipher;
}

namespace orders::items {

// The number text an item's price or discount is enciphered from: two decimals, decimal comma,
// never a thousands separator ("1234,56", "3,00"), so that every writer produces one form and
// the reader never has to guess which point is which.
QString priceNumberText(platform::os::Money value);

// Reads a deciphered item text back. It takes the canonical form and the grouped form that
// older writers produced ("1.234,56"), with or without the leading "0" the cipher keeps;
// nothing for a text that is not a number.
std::optional<platform::os::Money> readPriceNumberText(QStringView text);

// Why an item's price text cannot be made or read when the prices are enciphered and no cipher is
// at hand.
inline constexpr const char* NoCipherText =
    "Os preços são cifrados, mas a cifra de preços não está disponível: faltam as tabelas de cifra de preços em settings.conf";

// The enciphered text of an item's price or discount, from its canonical number text: the one
// way every writer of PEDIDO_ITEM makes it. Throws std::runtime_error without a cipher or when
// the cipher refuses the text.
QString encipherItemNumber(const core::PriceCipher* cipher, platform::os::Money value);

} // namespace orders::items
