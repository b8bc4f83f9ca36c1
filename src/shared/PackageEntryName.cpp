/*
 * Decodes a package entry's raw name through the code page and splits it into folder parts,
 * refusing any name whose characters or parts could leave the folder it is unpacked into.
 */
#include "shared/PackageEntryName.h"

#include "platform/os/CodePage.h"

namespace shared {

std::optional<QStringList> packageEntryPath(const QByteArray& rawName)
{
    const QString name = platform::os::CodePage::decode(rawName);
    if (name.isEmpty())
        return std::nullopt;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || c == QLatin1Char(':'))
            return std::nullopt;
    }
    // Backslashes become slashes before splitting, so "a\b/c" gives the three parts "a", "b", "c".
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return std::nullopt;
    }
    return parts;
}

} // namespace shared
