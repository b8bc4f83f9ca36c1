#pragma once

#include <QString>
#include <QStringList>

namespace core {

// The message-template formatter of the windows. Only for texts shown to the user: SQL never
// goes through it (statements take bound parameters).
class TStr
{
public:
    // Replaces "{0}" by the first value, then "{1}" by the second, and so on, each step working
    // on the result of the one before. Placeholders beyond the values stay as they are.
    static QString formatTemplate(const QString& text, const QStringList& values);
    // Replaces the accent codes of the server's texts ("#231;") by their letters (TTabelaAsc2).
    static QString decodeAccentCodes(const QString& text);
};

} // namespace core
