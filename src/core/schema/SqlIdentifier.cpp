/*
 * Checks whether a name may stand unquoted in SQL text, and quotes any other name by doubling its
 * inner double quotes.
 */
#include "core/schema/SqlIdentifier.h"

namespace core {

namespace {
constexpr int MaxIdentifierLength = 31;

bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
} // namespace

bool isRegularIdentifier(const QString& name)
{
    if (name.isEmpty() || name.size() > MaxIdentifierLength || !isAsciiLetter(name.front()))
        return false;
    for (QChar c : name)
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'_' && c != u'$')
            return false;
    return true;
}

QString quotedIdentifier(const QString& name)
{
    QString inner = name;
    // Doubling keeps an inner quote from ending the identifier early: a"b becomes "a""b".
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

} // namespace core
