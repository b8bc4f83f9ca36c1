#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

namespace platform::os {

// How a value with more decimals than wanted loses them.
enum class Rounding {
    HalfAwayFromZero, // 2.345 -> 2.35, -2.345 -> -2.35
    HalfEven,         // 2.345 -> 2.34, 2.355 -> 2.36
    Truncate          // toward zero
};

// An exact amount of money: ten-thousandths in 64 bits. Nothing here goes through a floating
// point number, and every loss of decimals is an explicit call with its rounding.
// Arithmetic that leaves the int64 range throws std::overflow_error.
class Money
{
public:
    static constexpr std::int64_t Scale = 10000;
    static constexpr int Places = 4;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t tenThousandths) { return Money(tenThousandths); }
    static Money fromInteger(std::int64_t whole);
    // A value with `scale` decimals (Firebird NUMERIC(18,2) raw 1999 with scale 2 is 19.99).
    static std::optional<Money> fromScaled(std::int64_t raw, int scale, Rounding r);
    std::optional<std::int64_t> toScaled(int scale, Rounding r) const;

    // "1234.5678", "-0.29", "+3", ".5" ('.' decimal point, no thousands separators).
    // More than four decimals are rounded by r; anything else that is not a number is nullopt.
    static std::optional<Money> parsePlain(QStringView text, Rounding r = Rounding::HalfAwayFromZero);
    // "1.234,56", "0,29", "-19,99" (',' decimal comma, '.' thousands separators optional).
    static std::optional<Money> parseBrazilian(QStringView text, Rounding r = Rounding::HalfAwayFromZero);

    constexpr std::int64_t units() const { return m_units; }
    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isNegative() const { return m_units < 0; }

    // The value with at most `places` decimals (0..4).
    Money rounded(int places, Rounding r) const;
    Money truncatedToCents() const { return rounded(2, Rounding::Truncate); }

    Money times(std::int64_t quantity) const;
    // this * factor, to four places by r.
    Money multipliedBy(Money factor, Rounding r) const;
    // this / divisor, to four places by r. Throws std::domain_error on a zero divisor.
    Money dividedBy(Money divisor, Rounding r) const;
    // this * rate / 100, to four places by r ("rate" is a percentage such as 12.5).
    Money percent(Money rate, Rounding r) const;

    // "1234.5600" with `places` decimals (0..4), '.' decimal point, rounded half away from zero.
    QString toPlainString(int places = Places) const;

    Money operator-() const;
    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money& operator+=(Money other) { return *this = *this + other; }
    Money& operator-=(Money other) { return *this = *this - other; }
    constexpr bool operator==(const Money&) const = default;
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(std::int64_t units) : m_units(units) {}
    std::int64_t m_units = 0;
};

} // namespace platform::os
