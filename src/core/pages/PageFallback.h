#pragma once

#include <QUrl>

namespace core {

// What a page view does after a load completed. A failed load (no answer, an HTTP error
// status, a missing file) shows TEMPLATES\indice_empty.htm; when that page itself failed or is
// missing, a blank page in the main window's colour is shown from memory, so the view never
// loops between failures. What the page says is never read: a promotion that says "ERRO" stays.
class PageFallback
{
public:
    enum class Action { Keep, ShowEmptyPage, ShowBlank };

    static Action after(const QUrl& completed, bool ok, const QUrl& emptyPage, bool emptyPageExists);
    // TEMPLATES\indice_empty.htm as a file address.
    static QUrl emptyPageUrl();
};

} // namespace core
