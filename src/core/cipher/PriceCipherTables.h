#pragma once

#include "platform/os/Result.h"

#include <QString>
#include <QStringList>

#include <array>

namespace platform::os {
class Settings;
}

namespace core {

// The substitution tables of the price cipher (THdCpt / TTbCpt). They are the deployment's: the
// synchronisation server enciphers with the same ones, so they come from settings.conf and are
// checked once when loaded, never compiled in.
//
// The cell table is a 13 x 13 square whose first row holds the cell codes in order and whose
// every further row is the row above rotated left by one place; row r and column c are headed by
// the codes of plain symbols r and c. So the cell of (r, c) is cell code (r + c) mod 13, and the
// square is symmetric.
class PriceCipherTables
{
public:
    static constexpr int SymbolCount = 13;
    static constexpr int CodeLength = 5;

    // Checks a set: 13 distinct plain symbols, 13 distinct symbol codes and 13 distinct cell
    // codes of 5 characters each, and key symbols that are distinct plain symbols. Every
    // character must be printable ASCII other than a blank: cipher texts pass through the
    // database (whose decoding trims them) and JSON, and must come back unchanged.
    static platform::os::Result<PriceCipherTables> create(const QString& plainSymbols,
                                                          const QStringList& symbolCodes,
                                                          const QStringList& cellCodes,
                                                          const QString& keySymbols);

    // Reads the group [PriceCipher] (PlainSymbols, SymbolCodes and CellCodes as blank-separated
    // codes, KeySymbols) and checks it as create() does.
    static platform::os::Result<PriceCipherTables> fromSettings(const platform::os::Settings& settings);
    // The keys fromSettings() reads ("PriceCipher/PlainSymbols", ...).
    static QStringList settingKeys();

    // Index of a plain symbol, of a symbol code or of a cell code; -1 when it is none.
    int plainIndex(QChar symbol) const;
    int codeIndex(QStringView code) const;
    int cellIndex(QStringView cell) const;

    QChar plainSymbol(int index) const { return m_plain.at(index); }
    const QString& symbolCode(int index) const { return m_codes.at(index); }
    // The cell of the row headed by symbol code `row` and the column headed by code `column`.
    const QString& cell(int row, int column) const { return m_cells.at((row + column) % SymbolCount); }
    const QString& keySymbols() const { return m_keySymbols; }

private:
    PriceCipherTables() = default;

    QString m_plain;
    std::array<QString, SymbolCount> m_codes;
    std::array<QString, SymbolCount> m_cells;
    QString m_keySymbols;
};

// BuildPriceCipherTables: the tables of settings.conf in the program folder.
platform::os::Result<PriceCipherTables> buildPriceCipherTables();

} // namespace core
