#pragma once

#include "core/cipher/PriceCipherTables.h"
#include "platform/os/Result.h"

#include <QString>

namespace core {

// How a cipher text is laid out. Texts the synchronisation server sends carry 5 characters in
// front of the cipher text proper; our own texts (order items) do not.
enum class DecipherMode { WholeText = 0, SkipServerPrefix = 1 };

// The price cipher: a substitution of the symbols of a number text under a three-symbol key
// that travels inside the result.
//
// Enciphered form of a plain text t: the working text "0" + t is enciphered symbol by symbol
// under the key stream k1 k2 k3 k1 k2 ...; the result is code(k3), one 5-character cell per
// symbol, code(k2), code(k1) - 5 x (length of t + 4) characters in all.
class PriceCipher
{
public:
    static constexpr int KeyLength = 3;

    explicit PriceCipher(PriceCipherTables tables) : m_tables(std::move(tables)) {}

    // EncipherPriceText under a fresh random key. A character outside the plain symbols is an
    // error: dropping it, as a lenient cipher would, silently changes the price.
    platform::os::Result<QString> encipherPriceText(QStringView plain) const;
    // The same under a given key of KeyLength plain symbols.
    platform::os::Result<QString> encipherPriceText(QStringView plain, QStringView key) const;

    // DecipherPriceText for everything that arrives from outside: the text must be a whole
    // number of 5-character groups (at least the three key codes and one symbol), the key codes
    // must be symbol codes and every group a cell code; otherwise it is an error, never a
    // shorter number. The result keeps the leading "0" of the working text.
    platform::os::Result<QString> decipherPriceText(QStringView text, DecipherMode mode) const;

    // DecipherPriceText as the order screens read their own stored texts: what cannot be read
    // is skipped (an incomplete group, a group or key code that matches nothing), so a damaged
    // text gives a shorter text that the caller's number conversion then refuses or accepts.
    QString decipherPriceTextLenient(QStringView text, DecipherMode mode) const;

    const PriceCipherTables& tables() const { return m_tables; }

private:
    PriceCipherTables m_tables;
};

} // namespace core
