#include "cp1250/strict_cp1250.h"

#include <gtest/gtest.h>

namespace tarvika {
namespace {

TEST(Cp1250Converter, KeepsLinesAndConvertsEveryWindows1250Character)
{
    EXPECT_EQ(utf8ToCp1250Strict("a=1\r\nč=146\n€ „ž“ ?\n"), "a=1\r\n\xE8=146\n\x80 \x84\x9E\x93 ?\n");
}

TEST(Cp1250Converter, RefusesWhatWindows1250LacksNamingTheLine)
{
    const struct {
        const char* text;
        std::size_t line;
    } cases[] = {
        {"a\nb\nñ=1\n", 3},       // ñ has no Windows-1250 form
        {"\xEF\xBF\xBD", 1},      // U+FFFD, which a lenient conversion would write as '?'
        {"x\n\xC3", 2},           // a cut UTF-8 sequence
        {"\xC2\x81", 1},          // U+0081: the byte 0x81 is undefined in Windows-1250
    };
    for (const auto& c : cases) {
        try {
            utf8ToCp1250Strict(c.text);
            ADD_FAILURE() << c.text;
        } catch (const NotCp1250& error) {
            EXPECT_EQ(error.line(), c.line) << c.text;
        }
    }
}

}  // namespace
}  // namespace tarvika
