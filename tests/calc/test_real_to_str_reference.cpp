// realToStr against a reference that works on the exact binary value with 128-bit
// integers (m = M * 2^E), sharing nothing with the digit-string code under test.
// It covers magnitudes below 2^63; the scientific form and the rest of the fixed
// range have their own table rows.

#include "NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

namespace {

using u128 = unsigned __int128;

u128 pow10(int n)
{
    u128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// round(num / 2^shift), ties up.
u128 shiftRoundHalfUp(u128 num, int shift)
{
    if (shift == 0)
        return num;
    if (shift >= 127)
        return 0; // num < 2^126 here, below half of 2^shift
    return (num + (u128{1} << (shift - 1))) >> shift;
}

// round(num / 10^n), ties up.
u128 divRoundHalfUp(u128 num, int n)
{
    if (n <= 0)
        return num * pow10(-n);
    const u128 d = pow10(n);
    return (num + d / 2) / d;
}

std::string referenceRealToStr(double x)
{
    const bool negative = std::signbit(x);
    const double m = std::fabs(x);
    int exp2 = 0;
    const double frac = std::frexp(m, &exp2);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(frac, 53)); // exact
    const int e = exp2 - 53;                                                // m = mantissa * 2^e

    u128 cents = 0;
    if (m < 16) {
        // m rounded to 17 decimals, as an integer count of 10^-17.
        const u128 n17 = e >= 0 ? (u128{mantissa} << e) * pow10(17)
                                : shiftRoundHalfUp(u128{mantissa} * pow10(17), -e);
        cents = divRoundHalfUp(n17, 15);
    } else {
        int intDigits = 0;
        for (auto i = static_cast<std::uint64_t>(m); i > 0; i /= 10)
            ++intDigits;
        const int decimals = 18 - intDigits; // kept by 18 significant digits
        u128 n18 = 0;
        if (decimals >= 0)
            n18 = e >= 0 ? (u128{mantissa} << e) * pow10(decimals)
                         : shiftRoundHalfUp(u128{mantissa} * pow10(decimals), -e);
        else // m is an integer then
            n18 = divRoundHalfUp(u128{static_cast<std::uint64_t>(m)}, -decimals) * pow10(-decimals);
        cents = decimals >= 2 ? divRoundHalfUp(n18, decimals - 2)
                              : n18 * pow10(2 - std::max(decimals, 0));
    }

    std::string digits;
    for (u128 c = cents; c > 0; c /= 10)
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(c % 10)));
    if (digits.size() < 3)
        digits.insert(0, 3 - digits.size(), '0');
    digits.insert(digits.size() - 2, 1, '.');
    return (negative ? "-" : "") + digits;
}

TEST(RealToStrReferenceTest, ReferenceAgreesWithKnownRows)
{
    EXPECT_EQ(referenceRealToStr(0.125), "0.13");
    EXPECT_EQ(referenceRealToStr(0.015), "0.02");
    EXPECT_EQ(referenceRealToStr(2.675), "2.67");
    EXPECT_EQ(referenceRealToStr(-0.0), "-0.00");
    EXPECT_EQ(referenceRealToStr(1234567890123456789.0), "1234567890123456770.00");
}

TEST(RealToStrReferenceTest, RandomMagnitudes)
{
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> log10Magnitude(-6, 18.9);
    for (int i = 0; i < 100000; ++i) {
        double x = std::pow(10.0, log10Magnitude(random));
        if (random() % 2)
            x = -x;
        ASSERT_EQ(realToStr(x), referenceRealToStr(x)) << std::hexfloat << x;
    }
}

// Doubles within a few steps of a two-decimal tie, where every rounding fault shows.
TEST(RealToStrReferenceTest, NearTies)
{
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::int64_t> scale(0, 15);
    for (int i = 0; i < 100000; ++i) {
        const auto limit = static_cast<std::int64_t>(std::pow(10.0, scale(random)));
        const auto cents = std::uniform_int_distribution<std::int64_t>(0, limit)(random);
        double x = (static_cast<double>(cents) + 0.5) / 100;
        const int steps = static_cast<int>(random() % 7) - 3;
        for (int s = 0; s < std::abs(steps); ++s)
            x = std::nextafter(x, steps > 0 ? 1e300 : 0.0);
        ASSERT_EQ(realToStr(x), referenceRealToStr(x)) << std::hexfloat << x;
        ASSERT_EQ(realToStr(-x), referenceRealToStr(-x)) << std::hexfloat << -x;
    }
}

// Values just below a tie of the first rounding (17 decimals or 18 digits), where
// that rounding decides the second: x.xx4999... with nines up to the kept digits.
TEST(RealToStrReferenceTest, NearFirstRoundingTies)
{
    for (int intDigits = 1; intDigits <= 16; ++intDigits) {
        for (int lead = 1; lead <= 9; ++lead) {
            const std::string text =
                std::to_string(lead) + std::string(intDigits - 1, '3') + ".0149999999999999999999";
            double x = std::strtod(text.c_str(), nullptr);
            for (int s = 0; s < 4; ++s) {
                ASSERT_EQ(realToStr(x), referenceRealToStr(x)) << text << " " << std::hexfloat << x;
                x = std::nextafter(x, 1e300);
            }
        }
    }
}

} // namespace
