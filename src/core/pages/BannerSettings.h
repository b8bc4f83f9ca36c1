#pragma once

#include "platform/os/Result.h"

#include <QString>
#include <QUrl>

namespace core {

// The page settings of the promotional and logo views, as the distributor sends them in the
// data file of PARAM_PE, and what the views did with them during this run.
struct BannerSettings
{
    QString promoBase;       // the local IMG folder (default) or the distributor's web address
    QString promoFolder = QStringLiteral("PROMO");
    QString logoFolder = QStringLiteral("LOGO");
    QString promoPage;       // page names, used with a web address only
    QString logoPage;
    QString userCode;        // appended to web addresses
    bool userCodeFromFile = false; // the page settings file named the user code
    QUrl lastLogoAddress;    // the last page the logo view completed

    // The local default of the base: the program folder's IMG folder.
    static QString localBase();
    bool isLocal() const { return promoBase == localBase(); }

    // ReadBannerPaths: the defaults, the user code given, then what the page settings file
    // (receber\tudo\PARAM_PE._json, else PARAM_PE.json) sets: each key an object of its array
    // "CAD" has and that is not empty ("USU" even when empty), later objects winning. A file
    // that is not valid JSON is an error; the settings stay at their defaults then.
    platform::os::Status ReadBannerPaths(const QString& userCodeOfConfig);
};

} // namespace core
