/*
 * Builds the fallback page's bytes from the colour text of the directives and writes them over
 * TEMPLATES\indice_empty.htm. htmlColour reduces the colour text to six hexadecimal digits or the
 * default, content places that colour in a fixed style sheet, and write resolves the path in the
 * program folder and hands the bytes to ReplacingFile.
 */
#include "core/startsteps/IndiceEmptyPage.h"

#include "platform/os/ReplacingFile.h"
#include "platform/os/Paths.h"

namespace core {

QString IndiceEmptyPage::htmlColour(const QString& directiveColour)
{
    QString colour = directiveColour;
    // Only the first "$" and then the first "#" go, wherever they stand: "$#1a2b3c" gives
    // "1a2b3c", while "##1a2b3c" keeps one "#" and fails the length test below.
    if (const qsizetype dollar = colour.indexOf(u'$'); dollar >= 0)
        colour.remove(dollar, 1);
    if (const qsizetype hash = colour.indexOf(u'#'); hash >= 0)
        colour.remove(hash, 1);
    // The length is counted after the removals, so a three-digit short form such as "FFF" gives
    // the default C0DCC0.
    if (colour.size() != 6)
        return DefaultColour.toString();
    // Any character outside 0-9, a-f and A-F, for example in "GG0000" or "12;456", falls back to
    // the default; valid digits keep their case as written.
    for (const QChar c : colour) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return DefaultColour.toString();
    }
    return colour;
}

QByteArray IndiceEmptyPage::content(const QString& directiveColour)
{
    // One line (its parts separated by a bare CR) followed by a line break.
    QByteArray page;
    page += "<!DOCTYPE html>\r<html>\r\t<head>\r\t\t<style type=\"text/css\">\r";
    page += "\t\t\thtml {\r";
    page += "\t\t\t\toverflow: hidden !important;\r";
    page += "\t\t\t\t-ms-overflow-style: none !important;\r";
    page += "\t\t\t\tborder: 0px !important;\r";
    // toLatin1 loses nothing here because htmlColour returns only hexadecimal digits.
    page += "\t\t\t\tbackground-color: #" + htmlColour(directiveColour).toLatin1() + " !important;\r";
    page += "\t\t\t}\r";
    page += "\t\t\tbody {\r";
    page += "\t\t\t\toverflow-y: hidden !important;\r";
    page += "\t\t\t\toverflow-x: hidden !important;\r";
    page += "\t\t\t\t-ms-overflow-style: none !important;\r";
    page += "\t\t\t}\r";
    page += "\t\t</style>\r\t</head>\r\t<body width=\"100%\">\r";
    page += "\t\t<table id=\"banners\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\" "
            "align=\"center\"></table>\r";
    page += "\t</body>\r</html>\r\n";
    return page;
}

platform::os::Status IndiceEmptyPage::write(const QString& directiveColour)
{
    return platform::os::ReplacingFile::writeWhole(platform::os::Paths::resolve(RelativePath),
                                           content(directiveColour));
}

} // namespace core
