/*
 * Implements BASIC's string functions, the text-to-number conversion and the random generator's
 * step. String positions count from 1 and are shifted to C++ offsets after range checks, so odd
 * arguments give an empty or shortened result. basicval chooses between two parsers with different
 * failure rules: malformed hexadecimal text raises an error, malformed decimal text reads as 0.
 */
#include "runtime/basic_functions.h"

#include "runtime/basic_error.h"
#include "runtime/io_error.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace tarvika {

std::string basicleft(const std::string& s, double n)
{
    const std::int32_t count = toBasicInteger(n);
    if (count <= 0) return {};
    return s.substr(0, static_cast<std::size_t>(count));
}

std::string basicmid(const std::string& s, double start, double count)
{
    std::int64_t from = toBasicInteger(start);
    const std::int32_t n = toBasicInteger(count);
    // A start beyond the end must leave here, since substr throws past the size. A start below 1
    // is moved to 1 without shortening the count: start -2, count 3 on "ABCDE" gives "ABC".
    if (s.empty() || n < 0 || from > static_cast<std::int64_t>(s.size())) return {};
    if (from < 1) from = 1;
    return s.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(n));
}

std::string basicright(const std::string& s, double n)
{
    const std::int32_t count = toBasicInteger(n);
    if (count <= 0) return {};
    if (static_cast<std::size_t>(count) >= s.size()) return s;
    return s.substr(s.size() - static_cast<std::size_t>(count));
}

std::int32_t basicinstr(double start, const std::string& s, const std::string& part)
{
    const std::int64_t from = toBasicInteger(start);
    // An empty `s` gives 0 for every start. Otherwise the result counts from the beginning of `s`,
    // not from `start`: seeking "AB" in "ABCABC" from 3 finds offset 3 and returns 4.
    if (from < 1 || from > static_cast<std::int64_t>(s.size())) return 0;
    const std::size_t found = s.find(part, static_cast<std::size_t>(from - 1));
    return found == std::string::npos ? 0 : static_cast<std::int32_t>(found + 1);
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

double hexValue(const std::string& s)
{
    std::string text = s;
    for (char& c : text)
        if (c == '%') c = '$';
    // The error quotes the text after the replacement, so it shows "$" where "%" was given.
    const auto fail = [&]() -> double { throw LocalizedBasicError({MessageId::NotAnInteger, {text}}); };

    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] != '$') return fail();
    ++i;
    const std::size_t digits = text.size() - i;
    if (digits < 1 || digits > 8) return fail();
    std::uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!std::isxdigit(c)) return fail();
        value = value * 16 + static_cast<std::uint32_t>(isDigit(text[i]) ? c - '0' : (std::tolower(c) - 'a' + 10));
    }
    // Eight digits fill 32 bits and are read as signed, so "%FFFFFFFF" is -1. Negating only after
    // the change to double lets "-%80000000" give 2147483648, which a 32-bit integer cannot hold.
    const auto signedValue = static_cast<double>(static_cast<std::int32_t>(value));
    return negative ? -signedValue : signedValue;
}

// The whole text must be: spaces, sign, digits[.digits], [E[sign]digits]; anything else reads as 0.
double decimalValue(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    const std::size_t numberStart = i;
    std::size_t mantissaDigits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++mantissaDigits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        std::size_t exponentDigits = 0;
        while (i < s.size() && isDigit(s[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return 0;
    }
    if (i != s.size()) return 0;

    double value = 0;
    // The scan above is needed because from_chars accepts "inf" and "nan" and rejects a leading
    // plus, so parsing starts after the sign. A value out of range, such as "1e999", reads as 0.
    const auto result = std::from_chars(s.data() + numberStart, s.data() + s.size(), value);
    if (result.ec != std::errc() || result.ptr != s.data() + s.size()) return 0;
    return negative ? -value : value;
}

}  // namespace

double basicval(const std::string& s)
{
    if (s.find('%') != std::string::npos) return hexValue(s);
    return decimalValue(s);
}

std::uint8_t basicasc(const std::string& s)
{
    return s.empty() ? 0 : static_cast<std::uint8_t>(s[0]);
}

std::string basicchr(double x)
{
    // Only the low byte counts: 321 gives character 65, and -1 gives 255.
    return std::string(1, static_cast<char>(static_cast<std::uint8_t>(toBasicInteger(x) & 0xFF)));
}

double RandomGenerator::draw()
{
    // The state advances before it is used, wrapping modulo 2^32; dividing by 2^32 keeps the
    // result from 0 to below 1. From state 0 the draw is 1/4294967296.
    state_ = state_ * 134775813u + 1u;
    return static_cast<double>(state_) / 4294967296.0;
}

}  // namespace tarvika
