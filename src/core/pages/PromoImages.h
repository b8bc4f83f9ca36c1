#pragma once

#include <QString>
#include <QStringList>

namespace core {

// PreparePromoImages: puts what the communication client left in the program folder into the
// page folders. A received logo (files in IMG) moves to IMG\LOGO, which gets a page of its own
// when none came; a received promo.zip with its indice.htm and images moves to IMG\PROMO; the
// archive in IMG\PROMO is unpacked there once per run of the program.
//
// Image names read from a received page are taken only as bare names of files in the program
// folder: a name with a folder in it is left alone. A copy or deletion that fails is skipped;
// a file is deleted from its old place only after it was copied.
class PromoImages
{
public:
    // unpackedThisRun: the run's flag; set when promo.zip is unpacked.
    static void PreparePromoImages(bool& unpackedThisRun);

    // The image names a received page names ("src=" and a double quote, up to the next double
    // quote or the line's end), bare names only.
    static QStringList imageNames(const QString& pageText);
    static bool isBareName(const QString& name);
};

} // namespace core
