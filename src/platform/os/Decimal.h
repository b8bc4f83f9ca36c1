#pragma once

#include "platform/os/Money.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::os {

// An exact decimal number as a NUMERIC/DECIMAL column holds it: a 64-bit integer and the count of
// its decimals (0 to 18), so 1.234567 in NUMERIC(18,6) is 1234567 with scale 6. Nothing goes
// through a floating point number. Money is one use of it (scale 4), not its container.
class Decimal
{
public:
    static constexpr int MaxScale = 18;

    constexpr Decimal() = default;
    // Throws std::invalid_argument for a scale outside 0..18.
    static Decimal fromScaled(std::int64_t raw, int scale);
    static Decimal fromMoney(Money m) { return Decimal(m.units(), Money::Places); }
    static Decimal fromInteger(std::int64_t whole) { return Decimal(whole, 0); }

    // A number text ("1234.5678", "-0.29", "+3", ".5", "1e3", "1.5E-2"; '.' decimal point, no
    // thousands separators, blanks around it ignored) with `scale` decimals, further decimals
    // rounded by r. Nothing when it is not a number or does not fit in 64 bits at that scale.
    static std::optional<Decimal> parsePlain(std::string_view text, int scale, Rounding r = Rounding::HalfAwayFromZero);
    static std::optional<Decimal> parsePlain(QStringView text, int scale, Rounding r = Rounding::HalfAwayFromZero);
    // "1.234,56", "0,29", "-19,99" (',' decimal comma, '.' thousands separators optional).
    static std::optional<Decimal> parseBrazilian(QStringView text, int scale, Rounding r = Rounding::HalfAwayFromZero);

    constexpr std::int64_t raw() const { return m_raw; }
    constexpr int scale() const { return m_scale; }

    // The same value with `scale` decimals (fewer ones rounded by r); nothing when it leaves 64 bits.
    std::optional<Decimal> rescaled(int scale, Rounding r) const;
    // As money (four decimals, further ones rounded by r); nothing when it leaves Money's range.
    std::optional<Money> toMoney(Rounding r) const;
    // The whole number (decimals rounded by r).
    std::int64_t toInteger(Rounding r) const;
    double toDouble() const;

    // "1234.560000": all `scale()` decimals, '.' decimal point.
    QString toPlainString() const;

    // Equal values are equal whatever their scales (1.50 == 1.5).
    bool operator==(const Decimal& other) const;

private:
    constexpr Decimal(std::int64_t raw, int scale) : m_raw(raw), m_scale(scale) {}
    std::int64_t m_raw = 0;
    int m_scale = 0;
};

} // namespace platform::os
