#pragma once

#include "platform/os/Result.h"

#include <QByteArray>
#include <QString>

namespace core {

// TEMPLATES\indice_empty.htm: the empty page the page views fall back on when a page cannot be
// loaded, painted in the main window's colour so that the gap does not show.
class IndiceEmptyPage
{
public:
    static constexpr QStringView RelativePath = u"TEMPLATES\\indice_empty.htm";
    static constexpr QStringView DefaultColour = u"C0DCC0";

    // The colour as it goes into the page: the directive's text without its first "$" and then
    // its first "#". Only a six-digit hexadecimal colour gets there; anything else would be
    // written into the style sheet as it stands, so it falls back to the default colour.
    static QString htmlColour(const QString& directiveColour);

    // The file's bytes for a colour text of the directives.
    static QByteArray content(const QString& directiveColour);

    // Writes the page into the program folder (TEMPLATES must exist).
    static platform::os::Status write(const QString& directiveColour);
};

} // namespace core
