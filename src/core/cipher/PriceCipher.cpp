/*
 * Turns price texts into cipher texts and back with the substitution tables it holds. Enciphering
 * puts a "0" in front of the text, replaces each symbol through the cell table under the key
 * stream, and places the cells between the key codes. Both decipher paths use splitCipherText and
 * withoutPrefix to find the key codes and the body, then undo the substitution by subtracting the
 * key row modulo 13. The strict path checks the length and every code before it produces anything,
 * while the lenient one skips whatever does not match.
 */
#include "core/cipher/PriceCipher.h"

#include "core/cipher/PriceCipherKey.h"

namespace core {

using platform::os::Result;

namespace {

constexpr int Code = PriceCipherTables::CodeLength;

// The three key codes and the body of a cipher text whose server prefix (if any) is gone.
struct CipherParts
{
    QStringView k1;
    QStringView k2;
    QStringView k3;
    QStringView body;
};

// Takes k3 from the front and k2, k1 from the back, the same order encipherPriceText writes them
// in. A piece the text is too short for stays an empty view. For example, a 25-character text
// gives k3 = 0..4, body = 5..14, k2 = 15..19 and k1 = 20..24.
CipherParts splitCipherText(QStringView text)
{
    CipherParts parts;
    parts.k3 = text.left(Code);
    if (text.size() >= 2 * Code) {
        parts.k1 = text.right(Code);
        parts.k2 = text.mid(text.size() - 2 * Code, Code);
    }
    if (text.size() > 3 * Code)
        parts.body = text.mid(Code, text.size() - 3 * Code);
    return parts;
}

QStringView withoutPrefix(QStringView text, DecipherMode mode)
{
    // The offset is clamped, so a text shorter than the prefix gives an empty view rather than an
    // out-of-range offset.
    return mode == DecipherMode::SkipServerPrefix ? text.mid(std::min<qsizetype>(Code, text.size())) : text;
}

} // namespace

Result<QString> PriceCipher::encipherPriceText(QStringView plain) const
{
    return encipherPriceText(plain, makePriceCipherKey(KeyLength, m_tables.keySymbols()));
}

Result<QString> PriceCipher::encipherPriceText(QStringView plain, QStringView key) const
{
    // A key shorter than KeyLength, or one holding a character that is not a plain symbol, is
    // refused before any output is built.
    std::array<int, KeyLength> keyIndex{};
    for (int k = 0; k < KeyLength; ++k) {
        keyIndex[k] = k < key.size() ? m_tables.plainIndex(key[k]) : -1;
        if (keyIndex[k] < 0)
            return Result<QString>::failure(QStringLiteral("Chave de cifra inválida: \"%1\"").arg(key));
    }
    // Because of the leading "0", even an empty plain text gives one cell, so the result always
    // has at least the 20 characters that decipherPriceText requires.
    const QString working = QLatin1Char('0') + plain.toString();
    QString result;
    result.reserve(Code * (working.size() + KeyLength));
    result += m_tables.symbolCode(keyIndex[2]);
    for (qsizetype p = 0; p < working.size(); ++p) {
        const int i = m_tables.plainIndex(working[p]);
        if (i < 0)
            return Result<QString>::failure(
                QStringLiteral("O texto \"%1\" tem o caractere \"%2\", que não pode ser cifrado").arg(plain).arg(working[p]));
        // Symbol p is keyed by k1, k2, k3 in turn (p mod 3), and its cell is the one at (plain
        // index + key index) mod 13.
        result += m_tables.cell(i, keyIndex[p % KeyLength]);
    }
    result += m_tables.symbolCode(keyIndex[1]);
    result += m_tables.symbolCode(keyIndex[0]);
    return result;
}

Result<QString> PriceCipher::decipherPriceText(QStringView text, DecipherMode mode) const
{
    using R = Result<QString>;
    const auto refuse = [&](const QString& why) {
        return R::failure(QStringLiteral("Texto cifrado inválido (%1): \"%2\"").arg(why, text));
    };
    // This is checked before the prefix is dropped, so a text shorter than the prefix is refused
    // instead of being read as empty.
    if (mode == DecipherMode::SkipServerPrefix && text.size() < Code)
        return refuse(QStringLiteral("curto demais"));
    const QStringView cipher = withoutPrefix(text, mode);
    if (cipher.size() % Code != 0)
        return refuse(QStringLiteral("comprimento não é múltiplo de %1").arg(Code));
    // The text must hold three key codes plus at least one body group, which is 20 characters
    // after the prefix.
    if (cipher.size() < Code * (KeyLength + 1))
        return refuse(QStringLiteral("curto demais"));
    const CipherParts parts = splitCipherText(cipher);
    // keyRow[0] comes from the last code, which matches the k1 k2 k3 order of the key stream used
    // when enciphering.
    const std::array<int, KeyLength> keyRow{m_tables.codeIndex(parts.k1), m_tables.codeIndex(parts.k2),
                                            m_tables.codeIndex(parts.k3)};
    for (int row : keyRow) {
        if (row < 0)
            return refuse(QStringLiteral("código de chave desconhecido"));
    }
    QString plain;
    const qsizetype groups = parts.body.size() / Code;
    plain.reserve(groups);
    // For example, a body cell with index 2 under key row 5 gives column (2 - 5 + 13) % 13 = 10,
    // the plain symbol at index 10.
    for (qsizetype g = 0; g < groups; ++g) {
        const int cell = m_tables.cellIndex(parts.body.mid(g * Code, Code));
        if (cell < 0)
            return refuse(QStringLiteral("grupo %1 desconhecido").arg(g + 1));
        // Row r holds cell code (r + c) mod 13 in column c.
        const int column = (cell - keyRow[g % KeyLength] + PriceCipherTables::SymbolCount) % PriceCipherTables::SymbolCount;
        plain += m_tables.plainSymbol(column);
    }
    return plain;
}

QString PriceCipher::decipherPriceTextLenient(QStringView text, DecipherMode mode) const
{
    // Nothing is checked here. A text too short to hold the key codes leaves them at -1, and every
    // group is then skipped. A trailing partial group is lost through the floor division.
    const CipherParts parts = splitCipherText(withoutPrefix(text, mode));
    const std::array<int, KeyLength> keyRow{m_tables.codeIndex(parts.k1), m_tables.codeIndex(parts.k2),
                                            m_tables.codeIndex(parts.k3)};
    QString plain;
    const qsizetype groups = parts.body.size() / Code;
    for (qsizetype g = 0; g < groups; ++g) {
        const int row = keyRow[g % KeyLength];
        const int cell = m_tables.cellIndex(parts.body.mid(g * Code, Code));
        // An unreadable group is dropped, but g still advances, so each later group keeps its own
        // key position.
        if (row < 0 || cell < 0)
            continue;
        plain += m_tables.plainSymbol((cell - row + PriceCipherTables::SymbolCount) % PriceCipherTables::SymbolCount);
    }
    return plain;
}

} // namespace core
