/*
 * Turns a double into decimal text in three steps: its decimal expansion as a digit string with an
 * exponent, rounding of that string to 15 digits, and layout in plain or scientific notation.
 * Digits and exponent travel together, because a carry in the rounding can raise the exponent and
 * so change the notation chosen afterwards.
 */
#include "runtime/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tarvika {

namespace {

constexpr int kSignificant = 15;

// The exact decimal expansion of |value| as digits d1 d2 ... with value = 0.d1d2... x 10^exponent.
void exactDigits(double magnitude, std::string& digits, int& exponent)
{
    // 800 digits after the point exceed the longest exact expansion of a double.
    std::vector<char> buffer(1100);
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::scientific, 800);
    const std::string text(buffer.data(), result.ptr);
    const auto e = text.find('e');
    // Drops the point at index 1: 1234.5 is written "1.2345...e+03", which gives digits "12345..."
    // and exponent 4, since 0.12345 x 10^4 is 1234.5.
    digits = text.substr(0, 1) + text.substr(2, e - 2);
    exponent = std::atoi(text.c_str() + e + 1) + 1;
}

// Keep 15 digits; a 16th digit of 5 or more carries upward.
void roundToSignificant(std::string& digits, int& exponent)
{
    const bool carry = digits.size() > kSignificant && digits[kSignificant] >= '5';
    digits.resize(std::min<std::size_t>(digits.size(), kSignificant));
    if (carry) {
        int i = kSignificant - 1;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0) {
            ++digits[static_cast<std::size_t>(i)];
        } else {
            // All 15 digits were 9 and are now 0. For 999999999999999.875 the digits become "1"
            // and the exponent goes from 15 to 16, so the result is "1E15".
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        }
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
}

}  // namespace

std::string formatnumber(double value, char decimalSeparator)
{
    // Must precede exactDigits, which relies on an exponent part in the text.
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (value == 0) return "0";

    std::string digits;
    int e = 0;
    exactDigits(std::fabs(value), digits, e);
    roundToSignificant(digits, e);

    std::string out = value < 0 ? "-" : "";
    if (e >= -3 && e <= kSignificant) {
        if (e <= 0) {
            out += '0';
            out += decimalSeparator;
            // 0.000123 arrives as "123" with e = -3, so three zeros follow the point.
            out.append(static_cast<std::size_t>(-e), '0');
            out += digits;
        } else {
            const auto whole = static_cast<std::size_t>(e);
            if (digits.size() <= whole) {
                out += digits;
                out.append(whole - digits.size(), '0');
            } else {
                out += digits.substr(0, whole);
                out += decimalSeparator;
                out += digits.substr(whole);
            }
        }
    } else {
        out += digits[0];
        if (digits.size() > 1) {
            out += decimalSeparator;
            out += digits.substr(1);
        }
        out += 'E';
        // The digits are laid out as d.ddd here, not 0.dddd, so the exponent is one lower.
        out += std::to_string(e - 1);
    }
    return out;
}

}  // namespace tarvika
