/*
 * Picks attribute tags out of free text in one pass from left to right. parseControlTags stops at
 * each candidate backslash and parseTagAt tries to read a whole tag there; a success skips the
 * tag, a failure moves on by one character.
 */
#include "speech/espeak/control_tag.h"

#include "common/ascii.h"

#include <array>
#include <cctype>
#include <limits>
#include <optional>
#include <utility>

namespace tarvika {

namespace {

std::optional<ControlTag::Kind> keywordKind(std::string_view word)
{
    static constexpr std::array<std::pair<std::string_view, ControlTag::Kind>, 3> kKeywords = {{
        {"spd", ControlTag::Kind::Speed},
        {"pit", ControlTag::Kind::Pitch},
        {"vol", ControlTag::Kind::Volume},
    }};
    for (const auto& [name, kind] : kKeywords)
        if (equalsIgnoringAsciiCase(word, name)) return kind;
    return std::nullopt;
}

// Parses one tag whose opening backslash is at text[0]; on success returns it and its length.
std::optional<std::pair<ControlTag, std::size_t>> parseTagAt(std::string_view text)
{
    // The keyword is everything up to the equals sign, so "\x\Spd=5\" fails at its first backslash
    // and matches at the second.
    const std::size_t equals = text.find('=', 1);
    if (equals == std::string_view::npos) return std::nullopt;
    const auto kind = keywordKind(text.substr(1, equals - 1));
    if (!kind) return std::nullopt;

    std::uint64_t value = 0;
    std::size_t i = equals + 1;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        // Capping after each digit keeps the next multiplication by ten within 64 bits, however
        // many digits follow.
        if (value > std::numeric_limits<std::uint32_t>::max()) value = std::numeric_limits<std::uint32_t>::max();
    }
    // Refuses "\Spd=\", "\Spd=12" without its closing backslash, and "\Spd=-5\".
    if (i == equals + 1 || i == text.size() || text[i] != '\\') return std::nullopt;
    return std::pair{ControlTag{*kind, static_cast<std::uint32_t>(value)}, i + 1};
}

}  // namespace

std::vector<ControlTag> parseControlTags(std::string_view text)
{
    std::vector<ControlTag> tags;
    std::size_t pos = text.find('\\');
    while (pos != std::string_view::npos) {
        if (auto tag = parseTagAt(text.substr(pos))) {
            tags.push_back(tag->first);
            // The closing backslash is consumed and cannot open another tag: "\Spd=1\Pit=2\"
            // yields only the speed.
            pos += tag->second;
        } else {
            ++pos;
        }
        pos = text.find('\\', pos);
    }
    return tags;
}

}  // namespace tarvika
