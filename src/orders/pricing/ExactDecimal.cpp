/*
 * Arithmetic for ExactDecimal: a 128-bit integer value with a count of decimals. Sums and
 * differences bring both operands to the larger scale first. Products add the two scales, and
 * percentFraction adds two. toMoney brings the value to Money's places through divideRounded, and
 * any overflow throws.
 */
#include "orders/pricing/ExactDecimal.h"

#include <stdexcept>

namespace orders::pricing {

using platform::os::Money;
using platform::os::Rounding;
using Wide = ExactDecimal::Wide;

namespace {

// No overflow check is needed here: scales stay at most MaxScale (30), and 10^30 fits well inside
// the 128 bits.
Wide powerOfTen(int n)
{
    Wide p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

Wide checkedMul(Wide a, Wide b)
{
    Wide out = 0;
    // The compiler builtin reports overflow instead of wrapping.
    if (__builtin_mul_overflow(a, b, &out))
        throw std::overflow_error("pricing: value out of range");
    return out;
}

Wide checkedAdd(Wide a, Wide b)
{
    Wide out = 0;
    if (__builtin_add_overflow(a, b, &out))
        throw std::overflow_error("pricing: value out of range");
    return out;
}

} // namespace

Wide divideRounded(Wide numerator, Wide denominator, Rounding r)
{
    // With rounding: 7/2 gives q 3, rest 1. Twice the rest equals 2, a tie, so 4 for both
    // half-away and half-even (3 is odd). 5/2 gives 2 under half-even, and -7/2 gives -4 when
    // rounded away from zero.
    const Wide q = numerator / denominator; // toward zero
    const Wide rest = numerator % denominator;
    if (rest == 0 || r == Rounding::Truncate)
        return q;
    const Wide twice = (rest < 0 ? -rest : rest) * 2;
    const int away = numerator < 0 ? -1 : 1;
    if (twice > denominator)
        return q + away;
    if (twice < denominator)
        return q;
    if (r == Rounding::HalfAwayFromZero)
        return q + away;
    return (q % 2 == 0) ? q : q + away; // half to even
}

ExactDecimal ExactDecimal::percentFraction() const
{
    // For example 15 at scale 0 becomes 15 at scale 2, which is 0.15.
    if (m_scale + 2 > MaxScale)
        throw std::overflow_error("pricing: too many decimals");
    return ExactDecimal(m_value, m_scale + 2);
}

ExactDecimal ExactDecimal::rescaledTo(int scale) const
{
    return ExactDecimal(checkedMul(m_value, powerOfTen(scale - m_scale)), scale);
}

ExactDecimal ExactDecimal::operator+(const ExactDecimal& other) const
{
    const int scale = std::max(m_scale, other.m_scale);
    // 1.5 (15, scale 1) plus 0.25 (25, scale 2) becomes 150 + 25 = 175 at scale 2.
    return ExactDecimal(checkedAdd(rescaledTo(scale).m_value, other.rescaledTo(scale).m_value), scale);
}

ExactDecimal ExactDecimal::operator-(const ExactDecimal& other) const
{
    const int scale = std::max(m_scale, other.m_scale);
    return ExactDecimal(checkedAdd(rescaledTo(scale).m_value, -other.rescaledTo(scale).m_value), scale);
}

ExactDecimal ExactDecimal::operator*(const ExactDecimal& other) const
{
    if (m_scale + other.m_scale > MaxScale)
        throw std::overflow_error("pricing: too many decimals");
    // 1.5 times 0.25 gives 15 × 25 = 375 at scale 3, which is 0.375.
    return ExactDecimal(checkedMul(m_value, other.m_value), m_scale + other.m_scale);
}

Money ExactDecimal::toMoney(Rounding r) const
{
    // With four places, 1.234567 (scale 6) is divided by 100 to 12346 half-away; a scale below
    // four is multiplied up instead.
    const Wide units = m_scale >= Money::Places ? divideRounded(m_value, powerOfTen(m_scale - Money::Places), r)
                                                : checkedMul(m_value, powerOfTen(Money::Places - m_scale));
    // The rounded units must also fit Money's 64-bit count.
    if (units > Wide(INT64_MAX) || units < Wide(INT64_MIN))
        throw std::overflow_error("pricing: value out of range");
    return Money::fromUnits(static_cast<std::int64_t>(units));
}

} // namespace orders::pricing
