#pragma once

#include "platform/os/Result.h"

#include <QString>
#include <QStringList>

namespace core {

// Archives that wait in the program folder for the main window's creation: support files,
// styles, icons, a program version's extra files and the logo. Each one present is extracted,
// every entry confined to its target folder, and deleted afterwards.
class PendingArchives
{
public:
    struct Archive
    {
        QString archive;      // relative to the program folder
        QString target;       // relative to the program folder ("" for the folder itself)
        bool replacesLogo;    // the files directly in the target go first
    };

    // In the order they are extracted; a later archive overwrites what an earlier one wrote.
    static const QList<Archive>& all();

    // Extracts every archive present. An archive that cannot be extracted is kept (the next load
    // brings a good one; deleting it would lose what it holds) and its error returned; the others
    // go on.
    static QStringList extractAll();

    // ExtractZipFile: when the archive exists, extracts it into the target folder, overwriting
    // existing files and creating the entries' folders; entries whose names lead outside the
    // target, and entries that only a version package may bring (shared/ReceivedFiles), are
    // skipped. Afterwards the archive is deleted, except promo.zip, which the
    // promotional page keeps.
    static platform::os::Status ExtractZipFile(const QString& archive, const QString& target);
};

} // namespace core
