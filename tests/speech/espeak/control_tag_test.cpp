/*
 * Feeds text to parseControlTags() and compares the tags it returns, in order, with a table of
 * well-formed, broken and unknown ones.
 */
#include "speech/espeak/control_tag.h"

#include <gtest/gtest.h>

namespace tarvika {
namespace {

using Kind = ControlTag::Kind;

TEST(ControlTags, ParsesTheThreeTagsAndSkipsTheRest)
{
    struct Case {
        const char* text;
        std::vector<ControlTag> tags;
    };
    // Letter case does not matter, as vOL shows, and 99999999999 is held at 0xFFFFFFFF instead of
    // wrapping. A tag without digits, with a minus sign or without its closing backslash yields
    // nothing.
    const Case cases[] = {
        {"\\Spd=150\\", {{Kind::Speed, 150}}},
        {"\\Pit=0\\", {{Kind::Pitch, 0}}},
        {"\\Vol=51200\\", {{Kind::Volume, 51200}}},
        {"\\vOL=7\\", {{Kind::Volume, 7}}},
        {"\\Spd=99999999999\\", {{Kind::Speed, 0xFFFFFFFF}}},
        {"\\Spd=1\\\\Pit=2\\", {{Kind::Speed, 1}, {Kind::Pitch, 2}}},
        {"say \\Pit=3\\ now", {{Kind::Pitch, 3}}},
        {"\\Spd=\\", {}},
        {"\\Spd=-5\\", {}},
        {"\\Spd=5", {}},
        {"\\Spd 5\\", {}},
        {"\\Speed=5\\", {}},
        {"\\Rst\\", {}},
        {"\\\\Pit=4\\", {{Kind::Pitch, 4}}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseControlTags(c.text), c.tags) << c.text;
}

}  // namespace
}  // namespace tarvika
