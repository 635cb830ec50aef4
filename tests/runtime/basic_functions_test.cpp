/*
 * Pins down the edge cases of the BASIC string, conversion and random number functions, which take
 * their numeric arguments as doubles. Counts, positions and character codes lose their fraction
 * first, and out-of-range values give a defined result instead of an error. Malformed hexadecimal
 * text is the case here that raises BasicError.
 */
#include "runtime/basic_error.h"
#include "runtime/basic_functions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvika {
namespace {

TEST(BasicFunctions, ToBasicIntegerCutsTowardZeroAndKeepsLow32Bits)
{
    EXPECT_EQ(toBasicInteger(2.9), 2);
    EXPECT_EQ(toBasicInteger(-2.9), -2);
    EXPECT_EQ(toBasicInteger(4294967296.0 + 5), 5);
    EXPECT_EQ(toBasicInteger(2147483648.0), INT32_MIN);
    EXPECT_EQ(toBasicInteger(NAN), 0);
}

TEST(BasicFunctions, LeftMidRightAndInstr)
{
    EXPECT_EQ(basicleft("abc", 2.9), "ab");
    EXPECT_EQ(basicleft("abc", -1), "");
    EXPECT_EQ(basicleft("abc", 0), "");
    EXPECT_EQ(basicleft("abc", 10), "abc");

    // Positions count from 1. A start of 0 or below is taken as 1 without shortening the count, so
    // -5 with count 2 still gives "ab"; a start past the end gives an empty text.
    const struct {
        const char* s;
        double start;
        double count;
        const char* result;
    } mids[] = {
        {"abcdef", 0, 2, "ab"},     {"abcdef", 3, 100, "cdef"}, {"abc", 4, 1, ""},  {"abc", 3, 1, "c"},
        {"abcdef", -5, 2, "ab"},    {"abcdef", 2, -1, ""},      {"", 1, 1, ""},     {"abcdef", 2.9, 2.9, "bc"},
        {"abcdef", 1, 0, ""},       {"abcdef", 6, 1, "f"},
    };
    for (const auto& m : mids) EXPECT_EQ(basicmid(m.s, m.start, m.count), m.result) << m.s << " " << m.start;

    EXPECT_EQ(basicright("abc", 2.9), "bc");
    EXPECT_EQ(basicright("abc", -1), "");
    EXPECT_EQ(basicright("abc", 10), "abc");

    EXPECT_EQ(basicinstr(1, "hello", "l"), 3);
    // The start position itself is searched. An empty pattern is found at the start position if
    // that lies within the text, so 6 in "hello" and 1 in "" both give 0.
    EXPECT_EQ(basicinstr(4, "hello", "l"), 4);
    EXPECT_EQ(basicinstr(1, "hello", "x"), 0);
    EXPECT_EQ(basicinstr(1, "hello", ""), 1);
    EXPECT_EQ(basicinstr(6, "hello", ""), 0);
    EXPECT_EQ(basicinstr(1, "", ""), 0);
}

TEST(BasicFunctions, ValReadsTheWholeTextOrGivesZero)
{
    // Leading blanks are skipped, but anything left over after the number, even one blank, makes
    // the whole result 0. So do an exponent without digits and a value too large for a double.
    const struct {
        const char* s;
        double value;
    } cases[] = {
        {"12abc", 0}, {" 12", 12},   {"12 ", 0},    {"1.5e2", 150}, {"1,5", 0},     {".5", 0.5},  {"5.", 5},
        {"", 0},      {"   ", 0},    {"-", 0},      {"+7", 7},      {"-3.25", -3.25}, {"1e", 0},  {"1e+3", 1000},
        {"2E-1", 0.2}, {".", 0},     {"- 5", 0},    {"1e999", 0},   {"0x10", 0},    {"07", 7},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(basicval(c.s), c.value) << '"' << c.s << '"';
}

TEST(BasicFunctions, ValReadsPercentHexadecimal)
{
    // The sign stands before the percent sign. Eight digits fill a signed 32-bit integer, so
    // %FFFFFFFF is -1.
    const struct {
        const char* s;
        double value;
    } cases[] = {{"%1F", 31}, {"-%10", -16}, {"%FF", 255}, {"%FFFFFFFF", -1}, {"  %ff", 255}, {"+%A", 10}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(basicval(c.s), c.value) << c.s;
}

TEST(BasicFunctions, MalformedHexadecimalRaisesTheConversionError)
{
    // A percent sign anywhere selects the hexadecimal reading, so "1%" raises an error where
    // "12abc" would give 0. The message quotes the text with $ in place of %.
    const struct {
        const char* s;
        const char* message;
    } cases[] = {
        {"%G", "'$G' is not a valid integer value"},
        {"%123456789", "'$123456789' is not a valid integer value"},
        {"1%", "'1$' is not a valid integer value"},
        {"- %1", "'- $1' is not a valid integer value"},
        {"%1 ", "'$1 ' is not a valid integer value"},
        {"%", "'$' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        try {
            basicval(c.s);
            // Reached when nothing was thrown; without it a silently accepted text would pass.
            ADD_FAILURE() << c.s << " was accepted";
        } catch (const BasicError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(BasicFunctions, AscAndChr)
{
    EXPECT_EQ(basicasc("A"), 65);
    // Bytes above 127 must come back as 154 here, not as a negative char.
    EXPECT_EQ(basicasc("\x9a"), 0x9a);
    EXPECT_EQ(basicasc(""), 0);
    EXPECT_EQ(basicchr(65.7), "A");
    // Just the low byte counts: 321 is 256 + 65, and -1 becomes 255.
    EXPECT_EQ(basicchr(321), "A");
    EXPECT_EQ(basicchr(-1), "\xff");
}

TEST(BasicFunctions, GeneratorIsTheLinearCongruentialSequence)
{
    RandomGenerator generator;
    // Each draw sets state = state * 134775813 + 1 modulo 2^32 and returns state / 2^32. From 0
    // the first state is 1.
    EXPECT_DOUBLE_EQ(generator.draw(), 1.0 / 4294967296.0);
    EXPECT_EQ(generator.state(), 1u);
    // The comma operator guarantees that the draw happens before the state is read.
    EXPECT_EQ((generator.draw(), generator.state()), 134775814u);
    generator.seed(0xFFFFFFFFu);
    const double r = generator.draw();
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
    // The expected value wraps in unsigned arithmetic just as the generator does.
    EXPECT_EQ(generator.state(), 0xFFFFFFFFu * 134775813u + 1u);
}

}  // namespace
}  // namespace tarvika
