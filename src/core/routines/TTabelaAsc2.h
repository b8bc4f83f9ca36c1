#pragma once

#include <QChar>
#include <QString>

#include <array>

namespace core {

// One accent code of the server's texts and its letter: "#231;" stands for "ç".
struct TTabelaAsc2
{
    QString code;
    QChar letter;
};

// The 48 codes, in the order they are applied: the accented capitals and small letters of
// ISO-8859-1 with grave, acute, circumflex, tilde and diaeresis, and Ç, ç, Ñ, ñ. Each code is
// "#", the letter's three-digit code point and ";".
const std::array<TTabelaAsc2, 48>& tabelaAsc2();

} // namespace core
