/*
 * Text helpers for the HTML reports: escape turns mark-up characters into references, fill puts
 * values into a template's placeholders, and toCodePage encodes a page for the system code page.
 * Each makes one left-to-right pass over its input and builds a new string.
 */
#include "core/reports/ReportText.h"

#include "platform/os/CodePage.h"

#include <vector>

namespace core {

QString ReportText::escape(const QString& value)
{
    QString out;
    // One eighth extra is reserved for the growth that references add.
    out.reserve(value.size() + value.size() / 8);
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'&': out += QLatin1String("&amp;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QString ReportText::fill(const QString& templateText, const Values& values)
{
    // Marks placeholders already replaced, so each name is replaced only at its first occurrence
    // and later ones are copied as text.
    std::vector<bool> used(std::size_t(values.size()), false);
    QString out;
    out.reserve(templateText.size());
    qsizetype i = 0;
    while (i < templateText.size()) {
        qsizetype best = -1;
        // Every unused name starting at i is tried; at "#TOTALV" both "#TOTAL" and "#TOTALV"
        // match, and the longer one is kept.
        for (qsizetype v = 0; v < values.size(); ++v) {
            const QString& name = values[v].first;
            if (used[std::size_t(v)] || name.isEmpty() || !QStringView(templateText).mid(i).startsWith(name))
                continue;
            if (best < 0 || name.size() > values[best].first.size())
                best = v;
        }
        if (best < 0) {
            // With no match, a single character is copied and the scan moves one place.
            out += templateText[i++];
            continue;
        }
        used[std::size_t(best)] = true;
        out += values[best].second;
        // The scan resumes after the name in the template, so the inserted value is never scanned.
        i += values[best].first.size();
    }
    return out;
}

QByteArray ReportText::toCodePage(const QString& page)
{
    QString safe;
    safe.reserve(page.size());
    for (qsizetype i = 0; i < page.size(); ++i) {
        // A surrogate pair is joined into one code point; an unpaired surrogate is taken as its
        // own unit.
        const char32_t code = page[i].isHighSurrogate() && i + 1 < page.size() && page[i + 1].isLowSurrogate()
                                  ? QChar::surrogateToUcs4(page[i], page[i + 1])
                                  : page[i].unicode();
        // A pair is handled as one two-unit piece, and i is moved past its low half.
        const QString one = code > 0xFFFF ? page.mid(i, 2) : page.mid(i, 1);
        if (code > 0xFFFF)
            ++i;
        // Non-ASCII text is kept only if encoding and decoding gives it back unchanged; otherwise
        // a decimal reference is written, for example code point 0x1F600 becomes "&#128512;".
        if (code < 0x80 || platform::os::CodePage::decode(platform::os::CodePage::encode(one)) == one)
            safe += one;
        else
            safe += QStringLiteral("&#%1;").arg(quint32(code));
    }
    // The references are plain ASCII, so this last encoding keeps them intact.
    return platform::os::CodePage::encode(safe);
}

} // namespace core
