#pragma once

// How GoogleTest prints Qt values in a failure: as their text, where it would otherwise dump
// their bytes ("8-byte object <00 ...>") or print a byte array as a list of characters. Every test
// source gets these through the test support's compile options, so no file can miss them and
// print a value one way while another file prints it the other.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QUrl>
#include <QVariant>

#include <ostream>

namespace testing_support::printing {

// highBytes: bytes from 0x80 up are escaped too (raw bytes); text in UTF-8 keeps them.
inline void quoted(const QByteArray& bytes, std::ostream* os, bool highBytes = false)
{
    *os << '"';
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            *os << '\\' << c;
        else if (c == '\r')
            *os << "\\r";
        else if (c == '\n')
            *os << "\\n";
        else if (c == '\t')
            *os << "\\t";
        else if (u < 0x20 || u == 0x7f || (highBytes && u >= 0x80)) {
            const char* const hex = "0123456789abcdef";
            *os << "\\x" << hex[u >> 4] << hex[u & 0xf];
        } else
            *os << c;
    }
    *os << '"';
}

} // namespace testing_support::printing

// In the namespace of the Qt types, where GoogleTest's printer finds them.
inline void PrintTo(const QString& text, std::ostream* os)
{
    testing_support::printing::quoted(text.toUtf8(), os);
}

inline void PrintTo(QStringView text, std::ostream* os)
{
    testing_support::printing::quoted(text.toUtf8(), os);
}

// Raw bytes: anything outside printable ASCII shows as a \x escape (files are often Windows-1252).
inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    testing_support::printing::quoted(bytes, os, true);
}

inline void PrintTo(const QUrl& url, std::ostream* os)
{
    *os << "QUrl(";
    testing_support::printing::quoted(url.toString().toUtf8(), os);
    *os << ')';
}

inline void PrintTo(const QDate& date, std::ostream* os)
{
    *os << (date.isValid() ? date.toString(Qt::ISODate).toStdString() : std::string("QDate(invalid)"));
}

inline void PrintTo(const QTime& time, std::ostream* os)
{
    *os << (time.isValid() ? time.toString(Qt::ISODateWithMs).toStdString() : std::string("QTime(invalid)"));
}

inline void PrintTo(const QDateTime& dateTime, std::ostream* os)
{
    *os << (dateTime.isValid() ? dateTime.toString(Qt::ISODateWithMs).toStdString() : std::string("QDateTime(invalid)"));
}

inline void PrintTo(const QVariant& value, std::ostream* os)
{
    *os << "QVariant(" << (value.isValid() ? value.typeName() : "invalid") << ", ";
    testing_support::printing::quoted(value.toString().toUtf8(), os);
    *os << ')';
}
