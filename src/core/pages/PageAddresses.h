#pragma once

#include "core/pages/BannerSettings.h"

#include <QString>
#include <QUrl>

namespace core {

// The addresses the promotional and logo views load. With the local base they are the files
// IMG\<folder>\indice.htm (a folder given as anything but a bare name falls back to its
// default). With a web base they are base + folder + page + "?usuario=" + the user code (URL-
// encoded); a base that does not make an http or https address is refused, and the local
// pages are shown instead.
struct PageAddresses
{
    QUrl promo;
    QUrl logo;
    bool remote = false;
    bool refusedBase = false;

    static PageAddresses of(const BannerSettings& settings);

    // The base and folder texts as the address is put together: a "/" added, then doubled
    // separators made single once each (the "://" of a web address kept).
    static QString normalisedBase(const QString& base);
    static QString normalisedFolder(const QString& folder);
};

} // namespace core
