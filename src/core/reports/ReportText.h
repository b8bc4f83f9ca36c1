#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace core {

// Text of the HTML reports.
class ReportText
{
public:
    // A value as it goes into a page: the characters that mean mark-up (< > & " ') become
    // character references, so that a name such as "VIDA & SAÚDE" or "<B>" reads as written.
    static QString escape(const QString& value);

    // Fills a template in one pass: each placeholder name (such as "#NOW") is replaced at its
    // first occurrence by its value, the longest name winning where one begins another ("#TOTALV"
    // over "#TOTAL"). The values are copied as they are and never searched again, so a value
    // that contains a placeholder name stays as it is.
    using Values = QList<QPair<QString, QString>>;
    static QString fill(const QString& templateText, const Values& values);

    // A page for a file in the system code page: every character the code page lacks becomes a
    // numeric character reference, so that nothing turns into "?".
    static QByteArray toCodePage(const QString& page);
};

} // namespace core
