#pragma once

#include "core/pages/BannerSettings.h"

#include <QString>

namespace core {

// ApplyBannerStyle: the local pages take the main window's look. The logo page and the
// promotional page get a link to TEMPLATES\CSS\indice.css (once), the logo page's body and
// first image their ids, and the style sheet is written anew: the page in the main window's
// colour without scroll bars, the logo as a centred background of the whole view.
// Only with the local base; a missing TEMPLATES\CSS is created, and nothing here throws.
class BannerStyle
{
public:
    static void ApplyBannerStyle(const BannerSettings& settings, const QString& mainColourDirective);

    // FindLogoFile: the first file of IMG\<folder> whose name occurs in the page (letter case
    // ignored); empty when none does.
    static QString FindLogoFile(const QString& pageText, const QString& folder);
    // The page with the style link put in (after <head>, else in a head after <html>, else
    // around the whole page).
    static QString withStyleLink(const QString& page, const QString& styleSheetUrl);
    // The style sheet for a colour ("C0DCC0") and a logo file name.
    static QString styleSheet(const QString& colour, const QString& logoFile);
};

} // namespace core
