#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tarvika {

struct ControlTag {
    enum class Kind { Speed, Pitch, Volume };
    Kind kind;
    std::uint32_t value;

    bool operator==(const ControlTag&) const = default;
};

// Reads the tags "\Spd=N\", "\Pit=N\" and "\Vol=N\" (keywords in any letter case, N decimal,
// saturating at 2^32 - 1) in the order they appear; anything else in the text is skipped.
std::vector<ControlTag> parseControlTags(std::string_view text);

}  // namespace tarvika
