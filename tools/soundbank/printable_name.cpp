#include "soundbank/printable_name.h"

#include <cstdint>
#include <cstdio>

namespace tarvika {

namespace {

// The length of the well-formed UTF-8 sequence at `at` with its code point, or 0 when there is none.
std::size_t utf8SequenceAt(std::string_view s, std::size_t at, std::uint32_t& codePoint)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    std::uint32_t smallest = 0;  // below it the sequence is an overlong form
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        smallest = 0x80;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        smallest = 0x800;
        codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        smallest = 0x10000;
        codePoint = lead & 0x07u;
    } else {
        return 0;
    }
    if (s.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        codePoint = codePoint << 6 | (byte(at + i) & 0x3Fu);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    return codePoint < smallest || codePoint > 0x10FFFF || surrogate ? 0 : length;
}

bool isControl(std::uint32_t codePoint)
{
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

}  // namespace

std::string printableName(std::string_view name)
{
    std::string out;
    for (std::size_t at = 0; at < name.size();) {
        std::uint32_t codePoint = 0;
        const std::size_t length = utf8SequenceAt(name, at, codePoint);
        if (length > 0 && !isControl(codePoint)) {
            if (codePoint == '\\') out += '\\';
            out.append(name.substr(at, length));
            at += length;
            continue;
        }
        // A control character or a stray byte: each of its bytes shown by value.
        const std::size_t shown = length > 0 ? length : 1;
        for (std::size_t i = 0; i < shown; ++i) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(static_cast<std::uint8_t>(name[at + i])));
            out += hex;
        }
        at += shown;
    }
    return out;
}

}  // namespace tarvika
