#pragma once

#include <QSizeF>
#include <QString>

namespace core {

// The arithmetic of the print preview, apart from its window: zoom factors (1 = 100 %),
// page sizes on the screen, texts of the status bar and which navigation buttons are on.
class PreviewRules
{
public:
    // Gap around and between the pages, in screen pixels.
    static constexpr int Gap = 20;
    // A left click zooms in by this much until the factor reaches MaxFactor; a right click
    // zooms out until it reaches MinFactor.
    static constexpr double Step = 1.5;
    static constexpr double MaxFactor = 20.0;
    static constexpr double MinFactor = 0.1;

    // The whole page fits the height of the view / the page fits its width. Page sizes are in
    // the pages' own pixels at pageDpi.
    static double fitPage(int viewHeight, int screenDpi, double pageHeight, int pageDpi);
    static double fitWidth(int viewWidth, int screenDpi, double pageWidth, int pageDpi);
    static double zoomIn(double factor);
    static double zoomOut(double factor);
    // The factor of a zoom list entry: entries 3 on are fixed percentages; 0 to 2 (page, width,
    // custom) give 0, the caller works them out.
    static double listFactor(int entry);

    // The page on the screen.
    static QSizeF pageOnScreen(double factor, int screenDpi, QSizeF page, int pageDpi);

    // "Página 2 de 5".
    static QString pageLabel(int index, int count);
    // "150%", "1.013%".
    static QString zoomLabel(double factor);

    struct Navigation
    {
        bool next = false;
        bool previous = false;
        bool pageNumber = false;
    };
    static Navigation navigation(int current, int count);
};

} // namespace core
