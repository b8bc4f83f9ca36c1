/*
 * Checks a zip entry's name and splits it into folder components that stay inside the destination
 * folder. A failure carries its reason in Portuguese. Both '/' and '\' count as separators.
 */
#include "platform/zip/EntryName.h"

namespace platform::zip {

using platform::os::Result;

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

bool startsWithDrive(QStringView name)
{
    // For example, "C:x" is refused even without a separator after the colon.
    return name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].isLetter();
}

} // namespace

Result<QStringList> confinedEntryPath(QStringView name)
{
    using R = Result<QStringList>;
    if (!name.isEmpty() && isSeparator(name[0]))
        return R::failure(QStringLiteral("caminho absoluto"));
    if (startsWithDrive(name))
        return R::failure(QStringLiteral("caminho com unidade de disco"));
    QStringList components;
    qsizetype start = 0;
    // Running to i == size makes the text after the last separator a part too. Empty parts and "."
    // are dropped, so "a\\./b/" gives ["a", "b"], while ".." anywhere fails.
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !isSeparator(name[i]))
            continue;
        const QStringView part = name.mid(start, i - start);
        start = i + 1;
        if (part.isEmpty() || part == u".")
            continue;
        if (part == u"..")
            return R::failure(QStringLiteral("caminho sai da pasta de destino"));
        components << part.toString();
    }
    // For example, "", "./" or "//" leave nothing to extract.
    if (components.isEmpty())
        return R::failure(QStringLiteral("nome vazio"));
    return components;
}

} // namespace platform::zip
