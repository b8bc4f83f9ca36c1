/*
 * Both of TStr's rewrites use QString::replace over the whole text: numbered placeholders in index
 * order, accent codes in the table's order.
 */
#include "core/routines/TStr.h"

#include "core/routines/TTabelaAsc2.h"

namespace core {

QString TStr::formatTemplate(const QString& text, const QStringList& values)
{
    QString result = text;
    for (qsizetype k = 0; k < values.size(); ++k)
        result.replace(u'{' + QString::number(k) + u'}', values[k]);
    return result;
}

QString TStr::decodeAccentCodes(const QString& text)
{
    // Every code starts with '#', so a text without one comes back untouched and the table is not
    // walked.
    if (!text.contains(u'#'))
        return text;
    QString result = text;
    for (const TTabelaAsc2& row : tabelaAsc2())
        result.replace(row.code, QString(row.letter));
    return result;
}

} // namespace core
