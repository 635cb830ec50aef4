/*
 * Turns the text of DATA statements and typed answers into items and numbers. splitDataItems cuts
 * a raw DATA text at its commas and keeps each piece as text with a mark for quoting, without
 * deciding whether it is a number. parseNumberText makes that decision for one piece of text: it
 * must match to its last character, or there is no value. Both share the same trimming of spaces
 * and tabs.
 */
#include "basic/data_items.h"

#include <cmath>
#include <cstdlib>

namespace tarvika::basic {

namespace {

std::string_view trimSpaces(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<double> parseBased(std::string_view s, bool negative)
{
    // The caller has taken off the sign and seen the &, so the first character can go unchecked.
    // Digits without a letter are octal: &17 is 15, as is &O17, while &H17 is 23.
    s.remove_prefix(1);  // &
    int base = 8;
    if (!s.empty() && (s.front() == 'H' || s.front() == 'h')) {
        base = 16;
        s.remove_prefix(1);
    } else if (!s.empty() && (s.front() == 'O' || s.front() == 'o')) {
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    double value = 0;
    for (const char c : s) {
        int digit = -1;
        if (isDigit(c)) digit = c - '0';
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0 || digit >= base) return std::nullopt;
        value = value * base + digit;
    }
    return negative ? -value : value;
}

}  // namespace

std::optional<double> parseNumberText(std::string_view text)
{
    std::string_view s = trimSpaces(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (!s.empty() && s.front() == '&') return parseBased(s, negative);
    std::string digits;
    std::size_t i = 0;
    // Set by a digit on either side of the point, so "5." and ".5" pass but "." or a lone sign
    // does not.
    bool any = false;
    while (i < s.size() && isDigit(s[i])) {
        digits += s[i++];
        any = true;
    }
    if (i < s.size() && s[i] == '.') {
        digits += s[i++];
        while (i < s.size() && isDigit(s[i])) {
            digits += s[i++];
            any = true;
        }
    }
    if (!any) return std::nullopt;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        // strtod does not know D as an exponent mark, so both letters become E: 1.5D3 is read as
        // 1.5E3, 1500.
        digits += 'E';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) digits += s[i++];
        if (i >= s.size() || !isDigit(s[i])) return std::nullopt;
        while (i < s.size() && isDigit(s[i])) digits += s[i++];
    }
    // One closing !, # or % is accepted and does not change the value: 12% is 12.
    if (i < s.size() && (s[i] == '!' || s[i] == '#' || s[i] == '%')) ++i;
    if (i != s.size()) return std::nullopt;
    const double value = std::strtod(digits.c_str(), nullptr);
    // An exponent too large for a double, as in 1E999, gives infinity, which counts as no number.
    if (!std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

std::vector<DataItem> splitDataItems(const std::string& raw)
{
    std::vector<DataItem> items;
    std::size_t i = 0;
    for (;;) {
        DataItem item;
        while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t')) ++i;
        if (i < raw.size() && raw[i] == '"') {
            const std::size_t close = raw.find('"', i + 1);
            // A missing closing quote lets the item run to the end of the text, commas included.
            const std::size_t end = close == std::string::npos ? raw.size() : close;
            item.text = raw.substr(i + 1, end - i - 1);
            item.quoted = true;
            i = close == std::string::npos ? raw.size() : close + 1;
            while (i < raw.size() && raw[i] != ',') ++i;
        } else {
            const std::size_t comma = raw.find(',', i);
            const std::size_t end = comma == std::string::npos ? raw.size() : comma;
            item.text = std::string(trimSpaces(std::string_view(raw).substr(i, end - i)));
            i = end;
        }
        items.push_back(std::move(item));
        // Tested after the item is stored, so an empty text gives one empty item and "1," gives
        // two, the second empty.
        if (i >= raw.size()) break;
        ++i;  // the comma
    }
    return items;
}

}  // namespace tarvika::basic
