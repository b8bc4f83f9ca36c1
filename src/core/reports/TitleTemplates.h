#pragma once

#include "platform/os/Result.h"

#include <QString>
#include <QStringView>

namespace core {

// The two templates of the titles report: TITULOC.XHTML, the page, and TITULOM.XHTML, one
// customer's block. Both are single lines of mark-up in the system code page.
class TitleTemplates
{
public:
    static constexpr QStringView PageFile = u"TEMPLATES\\TITULOC.XHTML";
    static constexpr QStringView BlockFile = u"TEMPLATES\\TITULOM.XHTML";

    // WriteTitleTemplates: replaces both files with the program's own copies (at every start,
    // so that a damaged template mends itself).
    static platform::os::Status WriteTitleTemplates();

    // The program's own copies.
    static QString shippedPage();
    static QString shippedBlock();

    // The templates as they lie in TEMPLATES (the updater may have put received ones there).
    static platform::os::Result<QString> readPage();
    static platform::os::Result<QString> readBlock();
};

} // namespace core
