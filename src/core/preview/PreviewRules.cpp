/*
 * Stateless arithmetic for the preview window: fit, step and list zoom factors, page sizes in
 * screen pixels, status texts, and which navigation buttons are enabled.
 */
#include "core/preview/PreviewRules.h"

#include "platform/os/Formats.h"

#include <cmath>

namespace core {

double PreviewRules::fitPage(int viewHeight, int screenDpi, double pageHeight, int pageDpi)
{
    if (screenDpi <= 0 || pageHeight <= 0 || pageDpi <= 0)
        return 1.0;
    // Example: a 700-pixel view at 96 dpi and a 3508-pixel page at 300 dpi give (700 - 20) / 96 /
    // 11.69 ≈ 0.61; the result is never below MinFactor.
    return std::max(MinFactor, (viewHeight - Gap) / double(screenDpi) / (pageHeight / pageDpi));
}

double PreviewRules::fitWidth(int viewWidth, int screenDpi, double pageWidth, int pageDpi)
{
    if (screenDpi <= 0 || pageWidth <= 0 || pageDpi <= 0)
        return 1.0;
    return std::max(MinFactor, (viewWidth - Gap) / double(screenDpi) / (pageWidth / pageDpi));
}

double PreviewRules::zoomIn(double factor)
{
    // Only a factor already at MaxFactor or above is held, so 19 steps to 28.5.
    return factor >= MaxFactor ? factor : factor * Step;
}

double PreviewRules::zoomOut(double factor)
{
    return factor <= MinFactor ? factor : factor / Step;
}

double PreviewRules::listFactor(int entry)
{
    static const double factors[] = {0, 0, 0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 2, 3, 4};
    // Indices follow the zoom box entries: 3 gives 0.25 and 9 gives 2; an index out of range gives
    // 0.
    return entry >= 0 && entry < int(std::size(factors)) ? factors[entry] : 0;
}

QSizeF PreviewRules::pageOnScreen(double factor, int screenDpi, QSizeF page, int pageDpi)
{
    if (pageDpi <= 0)
        return {};
    // Example: factor 1 at 96 dpi turns a 2480-pixel width at 300 dpi into 793.6 screen pixels.
    return {screenDpi * factor * page.width() / pageDpi, screenDpi * factor * page.height() / pageDpi};
}

QString PreviewRules::pageLabel(int index, int count)
{
    return QStringLiteral("Página %1 de %2").arg(index + 1).arg(count);
}

QString PreviewRules::zoomLabel(double factor)
{
    // The percentage is rounded to a whole number first: 10.125 gives 1013 before grouping.
    return platform::os::Formats::formatFloat(u"#,##0", std::llround(factor * 100)) + u'%';
}

PreviewRules::Navigation PreviewRules::navigation(int current, int count)
{
    // Example: page 0 of 5 enables next and page number but not previous; a single page enables
    // nothing.
    return {current + 1 < count, current > 0, count > 1};
}

} // namespace core
