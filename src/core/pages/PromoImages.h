#pragma once

#include <QString>
#include <QStringList>

namespace core {

// PreparePromoImages: puts what the communication client left in the program folder into the
// page folders. A received logo (files in IMG) moves to IMG\LOGO, which gets a page of its own
// when none came; a received promo.zip with its indice.htm and images moves to IMG\PROMO; the
// archive in IMG\PROMO is unpacked there once per run of the program.
//
// Image names read from a received page are taken only as bare names of image files in the
// program folder (an image by its extension and by its first bytes): a name with a folder in
// it, a link, or any other file (a program, a library, the settings, the schema, the mapping,
// the database, a lock) is left alone. A copy or deletion that fails is skipped; a file is
// deleted from its old place only after it was copied.
class PromoImages
{
public:
    // unpackedThisRun: the run's flag; set when promo.zip is unpacked.
    static void PreparePromoImages(bool& unpackedThisRun);

    // The image names a received page names ("src=" and a double quote, up to the next double
    // quote or the line's end), bare names only.
    static QStringList imageNames(const QString& pageText);
    static bool isBareName(const QString& name);
    // A file of its own (not a link) that is an image by its extension and by its first bytes,
    // and none of the program folder's own files.
    static bool isImageFile(const QString& path);
};

} // namespace core
