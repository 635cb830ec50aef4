/*
 * Checks how formatnumber turns a double into text with at most 15 significant digits, switching
 * to exponent form for very large and very small values, with the decimal separator chosen by the
 * caller.
 */
#include "runtime/number_format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvika {
namespace {

TEST(FormatNumber, GeneralFormatWith15SignificantDigits)
{
    // Exponent form starts below 0.0001 and at 1E15, so 1e14 is still written out. Rounding comes
    // before that choice: 999999999999999.9 rounds up to 1E15. Trailing zeros are dropped, which
    // turns 0.1 + 0.2 into 0,3.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {3, "3"},
        {-2.5, "-2,5"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {0.000015, "1,5E-5"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1.0 / 3, "0,333333333333333"},
        {2.0 / 3, "0,666666666666667"},
        {0, "0"},
        {-0.0, "0"},
        {0.1 + 0.2, "0,3"},
        {1234567890123456.0, "1,23456789012346E15"},
        {999999999999999.9, "1E15"},
        {0.00099999999999999999, "0,001"},
        {-1e-10, "-1E-10"},
        {1.5e300, "1,5E300"},
        {100, "100"},
        {12.5, "12,5"},
        {1e14, "100000000000000"},
        {1234567890123445.0, "1,23456789012345E15"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatnumber(c.value, ','), c.text) << c.value;
}

TEST(FormatNumber, SixteenthDigitFiveCarriesUpward)
{
    // The exact value ends in ...45: a tie that rounds up, not to even.
    EXPECT_EQ(formatnumber(1234567890123445.0, '.'), "1.23456789012345E15");
    EXPECT_EQ(formatnumber(1234567890123455.0, '.'), "1.23456789012346E15");
}

TEST(FormatNumber, UsesTheGivenSeparator)
{
    EXPECT_EQ(formatnumber(-2.5, '.'), "-2.5");
    EXPECT_EQ(formatnumber(1.5e-5, '.'), "1.5E-5");
}

TEST(FormatNumber, NonFiniteValues)
{
    // The separator plays no part, and NaN carries no sign.
    EXPECT_EQ(formatnumber(INFINITY, ','), "INF");
    EXPECT_EQ(formatnumber(-INFINITY, ','), "-INF");
    EXPECT_EQ(formatnumber(NAN, ','), "NAN");
}

}  // namespace
}  // namespace tarvika
