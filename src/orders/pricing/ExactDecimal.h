#pragma once

#include "platform/os/Money.h"

namespace orders::pricing {

// An exact decimal for the pricing's chains of products (a discount factor times a price times
// two or three rates): a 128-bit integer and its count of decimals, so that nothing is lost
// before the one rounding where a value is stored. Leaving the 128 bits throws
// std::overflow_error; nothing goes through a floating point number.
class ExactDecimal
{
public:
    __extension__ typedef __int128 Wide;
    static constexpr int MaxScale = 30;

    constexpr ExactDecimal() = default;
    static ExactDecimal fromMoney(platform::os::Money m) { return ExactDecimal(m.units(), platform::os::Money::Places); }
    static ExactDecimal fromInteger(long long whole) { return ExactDecimal(whole, 0); }
    // value / 100: a percentage as a fraction (exact, two more decimals).
    ExactDecimal percentFraction() const;

    ExactDecimal operator+(const ExactDecimal& other) const;
    ExactDecimal operator-(const ExactDecimal& other) const;
    ExactDecimal operator*(const ExactDecimal& other) const;
    int sign() const { return m_value > 0 ? 1 : m_value < 0 ? -1 : 0; }

    // The value with four places, the lost decimals rounded by r.
    platform::os::Money toMoney(platform::os::Rounding r) const;

private:
    constexpr ExactDecimal(Wide value, int scale) : m_value(value), m_scale(scale) {}
    ExactDecimal rescaledTo(int scale) const;

    Wide m_value = 0;
    int m_scale = 0;
};

// numerator / denominator (denominator > 0) as a whole number, rounded by r.
ExactDecimal::Wide divideRounded(ExactDecimal::Wide numerator, ExactDecimal::Wide denominator,
                                 platform::os::Rounding r);

} // namespace orders::pricing
