/*
 * Test helpers that build a full cipher table set from generated codes, so tests can predict each
 * enciphered group from a symbol's index.
 */
#pragma once

#include "core/cipher/PriceCipherTables.h"

#include <QStringList>

namespace cipher_test {

inline const QString Plain = QStringLiteral("0123456789,.-");

// 13 codes "<letter>0000" to "<letter>0012".
inline QStringList codes(QChar letter)
{
    QStringList list;
    // Each code is the letter plus the index zero-filled to four digits. For example, index 7
    // gives "S0007", so every code has five characters.
    for (int i = 0; i < core::PriceCipherTables::SymbolCount; ++i)
        list << QString(letter) + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
    return list;
}

inline core::PriceCipherTables tables(const QString& keySymbols = QStringLiteral("0123456789"))
{
    return core::PriceCipherTables::create(Plain, codes(QLatin1Char('S')), codes(QLatin1Char('B')), keySymbols).value();
}

} // namespace cipher_test
