/*
 * Checks and loads the cipher's substitution tables and answers index lookups on them.
 * fromSettings reads the four [PriceCipher] keys, splits the two code lists on blanks and hands
 * everything to create. create checks the plain symbols, then the symbol codes, then the cell
 * codes, then the key symbols, and stops at the first problem with a message naming that list.
 * Lookups scan the 13 entries in turn and return -1 when nothing matches, which the cipher treats
 * as an unreadable code.
 */
#include "core/cipher/PriceCipherTables.h"

#include "platform/os/Settings.h"

#include <QSet>

namespace core {

using platform::os::Result;

namespace {

const QString Group = QStringLiteral("PriceCipher");

bool isPrintable(QChar c)
{
    // This excludes the blank, control characters, 0x7F and everything beyond 7-bit ASCII.
    return c.unicode() > 0x20 && c.unicode() < 0x7F;
}

bool allPrintable(QStringView text)
{
    for (QChar c : text) {
        if (!isPrintable(c))
            return false;
    }
    return true;
}

template<typename List>
bool allDistinct(const List& items)
{
    // The same template serves QString (whose elements are QChar) and QStringList (whose elements
    // are QString).
    QSet<typename List::value_type> seen;
    for (const auto& item : items) {
        if (seen.contains(item))
            return false;
        seen.insert(item);
    }
    return true;
}

// Checks one list of 13 codes and copies it into `target`; an empty text on success.
QString takeCodes(const QStringList& codes, const QString& what,
                  std::array<QString, PriceCipherTables::SymbolCount>& target)
{
    // The checks run in order: count first, then each code's length and characters, then repeats.
    // So a list of 12 codes reports its count even if it also has a repeat.
    if (codes.size() != PriceCipherTables::SymbolCount)
        return QStringLiteral("%1: são precisos %2 códigos, há %3")
            .arg(what).arg(PriceCipherTables::SymbolCount).arg(codes.size());
    for (const QString& code : codes) {
        if (code.size() != PriceCipherTables::CodeLength || !allPrintable(code))
            return QStringLiteral("%1: o código \"%2\" não tem %3 caracteres visíveis")
                .arg(what, code).arg(PriceCipherTables::CodeLength);
    }
    if (!allDistinct(codes))
        return QStringLiteral("%1: há códigos repetidos").arg(what);
    // target is written only after every check passes, so a rejected list leaves the tables
    // unchanged.
    std::copy(codes.begin(), codes.end(), target.begin());
    return {};
}

} // namespace

Result<PriceCipherTables> PriceCipherTables::create(const QString& plainSymbols,
                                                    const QStringList& symbolCodes,
                                                    const QStringList& cellCodes,
                                                    const QString& keySymbols)
{
    using R = Result<PriceCipherTables>;
    if (plainSymbols.size() != SymbolCount || !allPrintable(plainSymbols) || !allDistinct(plainSymbols))
        return R::failure(QStringLiteral("PlainSymbols: são precisos %1 caracteres visíveis distintos, há \"%2\"")
                              .arg(SymbolCount).arg(plainSymbols));
    PriceCipherTables tables;
    tables.m_plain = plainSymbols;
    if (QString error = takeCodes(symbolCodes, QStringLiteral("SymbolCodes"), tables.m_codes); !error.isEmpty())
        return R::failure(error);
    if (QString error = takeCodes(cellCodes, QStringLiteral("CellCodes"), tables.m_cells); !error.isEmpty())
        return R::failure(error);
    // Key symbols must be present, distinct and found in the plain symbols. makePriceCipherKey
    // draws from them, and encipherPriceText needs each one's plain index.
    if (keySymbols.isEmpty() || !allDistinct(keySymbols))
        return R::failure(QStringLiteral("KeySymbols: são precisos símbolos distintos, há \"%1\"").arg(keySymbols));
    for (QChar c : keySymbols) {
        if (!plainSymbols.contains(c))
            return R::failure(QStringLiteral("KeySymbols: \"%1\" não está em PlainSymbols").arg(c));
    }
    tables.m_keySymbols = keySymbols;
    return tables;
}

QStringList PriceCipherTables::settingKeys()
{
    return {Group + QStringLiteral("/PlainSymbols"), Group + QStringLiteral("/SymbolCodes"),
            Group + QStringLiteral("/CellCodes"), Group + QStringLiteral("/KeySymbols")};
}

Result<PriceCipherTables> PriceCipherTables::fromSettings(const platform::os::Settings& settings)
{
    using R = Result<PriceCipherTables>;
    const QStringList keyNames = settingKeys();
    const QString& plain = keyNames[0];
    const QString& codes = keyNames[1];
    const QString& cells = keyNames[2];
    const QString& keys = keyNames[3];
    // Every key must exist before any is parsed, and a missing one is reported by its full name,
    // such as PriceCipher/CellCodes.
    for (const QString& key : keyNames) {
        if (!settings.contains(key))
            return R::failure(QStringLiteral("settings.conf: falta %1").arg(key));
    }
    // SkipEmptyParts allows several blanks between codes. Since a valid code holds no blank, the
    // split cannot cut one apart.
    R tables = create(settings.text(plain), settings.text(codes).split(QLatin1Char(' '), Qt::SkipEmptyParts),
                      settings.text(cells).split(QLatin1Char(' '), Qt::SkipEmptyParts), settings.text(keys));
    // The message from create gets the settings group added in front, so the user can see where in
    // settings.conf to look.
    if (!tables)
        return R::failure(QStringLiteral("settings.conf [%1]: %2").arg(Group, tables.error()));
    return tables;
}

int PriceCipherTables::plainIndex(QChar symbol) const
{
    // QString::indexOf gives -1 for a character outside the set, and encipherPriceText refuses on
    // that.
    return int(m_plain.indexOf(symbol));
}

int PriceCipherTables::codeIndex(QStringView code) const
{
    for (int i = 0; i < SymbolCount; ++i) {
        // create makes the codes distinct, so the first match is the only one.
        if (m_codes[i] == code)
            return i;
    }
    return -1;
}

int PriceCipherTables::cellIndex(QStringView cell) const
{
    for (int i = 0; i < SymbolCount; ++i) {
        if (m_cells[i] == cell)
            return i;
    }
    return -1;
}

Result<PriceCipherTables> buildPriceCipherTables()
{
    return PriceCipherTables::fromSettings(platform::os::Settings());
}

} // namespace core
