#pragma once

#include "platform/os/Money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <concepts>
#include <cstdint>
#include <optional>

namespace platform::os {

// The one place where numbers and dates become text and back. The formats are fixed and never
// follow the machine's locale: decimal comma, "." between thousands, dates DD/MM/YYYY HH:MM:SS.
class Formats
{
public:
    // Number patterns as the system writes them ("###,##0.00", "###,###,##0.00",
    // "R$ ###,##0.00", "0.00", "######"):
    //   0  a digit that is always shown;   #  a digit shown only when significant;
    //   .  the place of the decimal comma; ,  anywhere before it: group thousands with ".";
    //   text around the digits, plain or in quotes, is copied.
    // Up to three sections "positive;negative;zero". The value is rounded half away from zero
    // to the decimals the pattern shows; a value that rounds to zero carries no minus sign.
    static QString formatFloat(QStringView pattern, Money value);
    template<std::signed_integral T>
    static QString formatFloat(QStringView pattern, T value)
    {
        return formatInteger(pattern, static_cast<std::int64_t>(value));
    }
    // A floating value is taken at its shortest exact decimal text (1.15 is 1.15, not
    // 1.149999...), so it rounds the way it reads.
    static QString formatFloat(QStringView pattern, double value);

    // "###,##0.00": 1234.5 -> "1.234,50".
    static QString money(Money value);
    // "0.00", the system's two-decimal number text: 1234.5 -> "1234,50". Prices and discounts are
    // enciphered, written into order files and shown in the tiers in this one form.
    static QString twoDecimals(Money value);

    // "DD/MM/YYYY HH:MM:SS" and "DD/MM/YYYY".
    static QString dateTime(const QDateTime& value);
    static QString date(QDate value);
    // Date patterns as the system writes them ("dd/mm/yyyy hh:nn", "DDMMYYYYHHMMSS",
    // "yyyymmdd", "dd-MM-yyyy HH;mm;ss"), letter case ignored: d dd, m mm (minutes right after
    // an hour), yy yyyy, h hh, n nn, s ss, z zzz; text in quotes and any other character copied.
    static QString formatDateTime(QStringView pattern, const QDateTime& value);

    // "DD/MM/YYYY", "DD/MM/YYYY HH:MM" or "DD/MM/YYYY HH:MM:SS" (day, month and hour may have one
    // digit; blanks around are ignored). Nothing for any other text or an impossible date.
    static std::optional<QDateTime> parseDateTime(QStringView text);
    static std::optional<QDate> parseDate(QStringView text);

private:
    static QString formatInteger(QStringView pattern, std::int64_t value);
};

} // namespace platform::os
