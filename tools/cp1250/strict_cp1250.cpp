#include "cp1250/strict_cp1250.h"

#include "text/cp1250.h"

namespace tarvika {

namespace {

// The length of the UTF-8 sequence a lead byte starts; 1 for a byte that starts none, which then
// fails the round trip below.
std::size_t sequenceLength(unsigned char lead)
{
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

std::string utf8ToCp1250Strict(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t line = 1;
    while (!utf8.empty()) {
        const std::string_view character = utf8.substr(0, sequenceLength(static_cast<unsigned char>(utf8.front())));
        const std::string converted = utf8ToCp1250(character);
        // A character converts faithfully exactly when it comes back unchanged.
        if (converted.size() != 1 || cp1250ToUtf8(converted) != character) {
            throw NotCp1250(line, "\"" + std::string(character) + "\" has no Windows-1250 form");
        }
        if (character == "\n") ++line;
        out += converted;
        utf8.remove_prefix(character.size());
    }
    return out;
}

}  // namespace tarvika
