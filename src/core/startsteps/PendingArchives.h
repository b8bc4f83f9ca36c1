#pragma once

#include "platform/os/Result.h"
#include "shared/ReceivedFiles.h"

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
        shared::ReceivedArchive kind; // what it may bring
    };

    // In the order they are extracted; a later archive overwrites what an earlier one wrote.
    static const QList<Archive>& all();

    // Extracts every archive present. An archive that cannot be extracted is kept (the next load
    // brings a good one; deleting it would lose what it holds) and its error returned; the others
    // go on.
    static QStringList extractAll();

    // What an archive may bring (shared/ReceivedFiles), known by where it lies: the archives
    // above, the promotional page's archive in IMG\PROMO; any other brings plain files only.
    static shared::ReceivedArchive kindOf(const QString& archive);

    // ExtractZipFile: when the archive exists, extracts it into the target folder, overwriting
    // existing files and creating the entries' folders; entries whose names lead outside the
    // target, and entries the archive may not bring where they would land, are skipped, each
    // noted in Diagnostico.txt for support (StartFiles::note) and logged. Afterwards the archive
    // is deleted, except promo.zip, which the promotional page keeps.
    static platform::os::Status ExtractZipFile(const QString& archive, const QString& target);
};

} // namespace core
