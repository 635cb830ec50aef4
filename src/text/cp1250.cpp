/*
 * Converts text between Windows-1250 and UTF-8. One table gives the code point of each high byte,
 * and the reverse table is built from it at compile time, so the two directions agree. Going to
 * UTF-8, each byte is looked up by its value; going back, one sequence at a time is decoded,
 * searched for by code point and, failing that, replaced by its base letter. Bad input raises no
 * error: undefined bytes become U+FFFD and malformed ones '?'.
 */
#include "text/cp1250.h"

#include "text/base_letters.h"

#include <algorithm>
#include <array>
#include <optional>

namespace tarvika {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Unicode code points of the bytes 0x80..0xFF; undefined bytes hold U+FFFD.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 0x88
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 0x98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // 0xA0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // 0xA8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // 0xB8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // 0xC0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // 0xC8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // 0xD0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // 0xD8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // 0xE0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // 0xE8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // 0xF0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // 0xF8
};

// One row of the reverse table, sorted and searched by codePoint; byte is the Windows-1250 value,
// 0x80 or above.
struct ReverseEntry {
    char16_t codePoint;
    unsigned char byte;
};

// Counted at compile time because it is an array size: five of the 128 bytes are undefined, which
// leaves 123.
constexpr std::size_t kDefinedCount = static_cast<std::size_t>(
    std::count_if(kHighHalf.begin(), kHighHalf.end(), [](char16_t c) { return c != kReplacement; }));

// The defined high bytes sorted by code point, for binary search.
constexpr auto kReverse = [] {
    std::array<ReverseEntry, kDefinedCount> defined{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < kHighHalf.size(); ++i) {
        if (kHighHalf[i] != kReplacement) {
            // The index plus 0x80 is the byte: 0x0104 stands at index 0x25, so its byte is 0xA5.
            defined[n++] = {kHighHalf[i], static_cast<unsigned char>(0x80 + i)};
        }
    }
    std::sort(defined.begin(), defined.end(),
              [](const ReverseEntry& a, const ReverseEntry& b) { return a.codePoint < b.codePoint; });
    return defined;
}();

// Picks the shortest form: 0x0104 becomes C4 84, and 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // The table holds nothing beyond the Basic Multilingual Plane.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one well-formed UTF-8 sequence at the start of `in` (no overlong forms, no surrogates,
// nothing above U+10FFFF). Returns its length, or 0 when the first byte does not start one.
std::size_t decodeUtf8(std::string_view in, char32_t& cp) {
    // The first byte is read without a check, so the input must not be empty. The cast matters
    // where char is signed: bytes from 0x80 up would turn negative.
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(in[i]); };
    const unsigned char lead = byteAt(0);
    std::size_t len;
    char32_t min;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // 0xC0 and 0xC1 are not accepted as lead bytes, since they could only begin overlong forms
        // of code points below 0x80.
        len = 2;
        min = 0x80;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        min = 0x800;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        min = 0x10000;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as malformed.
    if (in.size() < len) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const unsigned char b = byteAt(i);
        if ((b & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C4 84 starts as 4 and becomes 0x104.
        cp = (cp << 6) | (b & 0x3F);
    }
    // The minimum catches overlong forms: E0 80 AF decodes to 0x2F, below 0x800. ED A0 80 gives
    // 0xD800, a surrogate.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

std::optional<char> toCp1250(char32_t cp) {
    if (cp < 0x80) return static_cast<char>(cp);
    const auto it = std::lower_bound(kReverse.begin(), kReverse.end(), cp,
                                     [](const ReverseEntry& e, char32_t c) { return e.codePoint < c; });
    // lower_bound returns the first entry not below cp, which may be a different character, hence
    // the test for equality.
    if (it != kReverse.end() && it->codePoint == cp) return static_cast<char>(it->byte);
    return baseLetter(cp);
}

}  // namespace

std::string cp1250ToUtf8(std::string_view cp1250) {
    std::string out;
    out.reserve(cp1250.size() * 2);
    for (const char c : cp1250) {
        const auto b = static_cast<unsigned char>(c);
        appendUtf8(out, b < 0x80 ? char32_t{b} : char32_t{kHighHalf[b - 0x80]});
    }
    return out;
}

std::string utf8ToCp1250(std::string_view utf8) {
    std::string out;
    // Each step takes at least one byte and adds at most one, so the result is never longer than
    // the input.
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        char32_t cp = 0;
        std::size_t len = decodeUtf8(utf8, cp);
        if (len == 0) {
            out += '?';
            len = 1;
        } else if (const std::optional<char> byte = toCp1250(cp)) {
            out += *byte;
        }
        // A well-formed character without a byte or base letter adds nothing, but its whole
        // sequence is still removed.
        utf8.remove_prefix(len);
    }
    return out;
}

}  // namespace tarvika
