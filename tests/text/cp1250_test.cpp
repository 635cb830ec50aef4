#include "text/cp1250.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tarvika {
namespace {

constexpr unsigned char kUndefined[] = {0x81, 0x83, 0x88, 0x90, 0x98};
const std::string kReplacementUtf8 = "\xEF\xBF\xBD";

bool isUndefined(int b) {
    for (const unsigned char u : kUndefined) {
        if (b == u) return true;
    }
    return false;
}

TEST(Cp1250, EveryDefinedByteRoundTrips) {
    std::string all;
    for (int b = 1; b < 256; ++b) {
        if (!isUndefined(b)) all += static_cast<char>(b);
    }
    const std::string utf8 = cp1250ToUtf8(all);
    EXPECT_EQ(utf8ToCp1250(utf8), all);

    // Each defined high byte has its own character.
    for (int b = 0x80; b < 256; ++b) {
        if (isUndefined(b)) continue;
        const std::string one(1, static_cast<char>(b));
        const std::string u = cp1250ToUtf8(one);
        EXPECT_NE(u, kReplacementUtf8) << "byte 0x" << std::hex << b;
        EXPECT_EQ(utf8ToCp1250(u), one) << "byte 0x" << std::hex << b;
    }
}

TEST(Cp1250, AsciiAndNulPassThrough) {
    const std::string ascii("a\0Z~\x7F\n", 6);
    EXPECT_EQ(cp1250ToUtf8(ascii), ascii);
    EXPECT_EQ(utf8ToCp1250(ascii), ascii);
    EXPECT_EQ(cp1250ToUtf8(""), "");
    EXPECT_EQ(utf8ToCp1250(""), "");
}

TEST(Cp1250, LettersAndSymbolsMapToTheirBytes) {
    struct Case {
        std::string_view utf8;
        unsigned char byte;
    };
    const Case cases[] = {
        {"€", 0x80}, {"‚", 0x82}, {"„", 0x84}, {"…", 0x85}, {"‰", 0x89}, {"Š", 0x8A}, {"Ś", 0x8C},
        {"Ť", 0x8D}, {"Ž", 0x8E}, {"Ź", 0x8F}, {"‘", 0x91}, {"“", 0x93}, {"”", 0x94}, {"–", 0x96},
        {"—", 0x97}, {"™", 0x99}, {"š", 0x9A}, {"ś", 0x9C}, {"ť", 0x9D}, {"ž", 0x9E}, {"ź", 0x9F},
        {"\u00A0", 0xA0}, {"ˇ", 0xA1}, {"Ł", 0xA3}, {"Ą", 0xA5}, {"§", 0xA7}, {"Ľ", 0xBC}, {"˝", 0xBD},
        {"ľ", 0xBE}, {"ż", 0xBF}, {"Ŕ", 0xC0}, {"Á", 0xC1}, {"Ä", 0xC4}, {"Ĺ", 0xC5}, {"Č", 0xC8},
        {"É", 0xC9}, {"Ě", 0xCC}, {"Í", 0xCD}, {"Ď", 0xCF}, {"Ň", 0xD2}, {"Ó", 0xD3}, {"Ô", 0xD4},
        {"Ř", 0xD8}, {"Ů", 0xD9}, {"Ú", 0xDA}, {"Ý", 0xDD}, {"ß", 0xDF}, {"ŕ", 0xE0}, {"á", 0xE1},
        {"ä", 0xE4}, {"ĺ", 0xE5}, {"č", 0xE8}, {"é", 0xE9}, {"ě", 0xEC}, {"í", 0xED}, {"ď", 0xEF},
        {"đ", 0xF0}, {"ň", 0xF2}, {"ó", 0xF3}, {"ô", 0xF4}, {"ő", 0xF5}, {"÷", 0xF7}, {"ř", 0xF8},
        {"ů", 0xF9}, {"ú", 0xFA}, {"ű", 0xFB}, {"ý", 0xFD}, {"ţ", 0xFE}, {"˙", 0xFF},
    };
    for (const Case& c : cases) {
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(utf8ToCp1250(c.utf8), byte) << c.utf8;
        EXPECT_EQ(cp1250ToUtf8(byte), c.utf8) << "byte 0x" << std::hex << int{c.byte};
    }
    EXPECT_EQ(utf8ToCp1250("Žltý kôň ďaleko, ľúbi čerešňu"),
              "\x8Elt\xFD k\xF4\xF2 \xEF" "aleko, \xBE\xFA" "bi \xE8" "ere\x9A\xF2u");
}

TEST(Cp1250, UndefinedBytesBecomeReplacementCharacter) {
    for (const unsigned char b : kUndefined) {
        EXPECT_EQ(cp1250ToUtf8(std::string(1, static_cast<char>(b))), kReplacementUtf8)
            << "byte 0x" << std::hex << int{b};
    }
    EXPECT_EQ(cp1250ToUtf8("a\x81\x9A"), "a" + kReplacementUtf8 + "š");
}

TEST(Cp1250, CharactersWithoutAFormBecomeTheirBaseLetterOrNothing) {
    struct Case {
        std::string_view utf8;
        std::string_view expected;
    };
    const Case cases[] = {
        {"ñ", "n"},                      // Latin-1 letter missing from the code page
        {"ǎ", "a"},                      // a dead caron on a
        {"Māori", "Maori"},
        {"Norwegian Bokmål", "Norwegian Bokmal"},
        {"ǚ", "\xFC"},                   // the longest beginning the code page holds: ü
        {"Ǖ", "\xDC"},                   // Ü with a macron
        {"\u0080", ""},                  // C1 controls: their bytes mean other characters here
        {"\u009A", ""},
        {"\uFFFD", ""},                  // what the undefined bytes decode to
        {"\u030C", ""},                  // a combining mark alone
        {"a\u4E2Db", "ab"},             // three-byte form
        {"x\U0001F600y", "xy"},         // four-byte form
        {"\u0160\u00F1\u0161", "\x8An\x9A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8ToCp1250(c.utf8), c.expected) << c.utf8;
    }
}

TEST(Cp1250, InvalidUtf8GivesOneQuestionMarkPerBadByte) {
    struct Case {
        std::string_view utf8;
        std::string_view expected;
    };
    const Case cases[] = {
        {"\x80", "?"},                         // lone continuation byte
        {"a\xBF" "b", "a?b"},
        {"\xC5", "?"},                         // truncated at the end
        {"\xC5" "a", "?a"},                    // lead byte followed by ASCII
        {"\xE2\x82", "??"},                    // truncated three-byte form
        {"\xF0\x9F\x98", "???"},               // truncated four-byte form
        {"\xC0\xAF", "??"},                    // overlong '/'
        {"\xC1\x81", "??"},
        {"\xE0\x80\xAF", "???"},               // overlong, three bytes
        {"\xF0\x80\x80\xAF", "????"},          // overlong, four bytes
        {"\xED\xA0\x80", "???"},               // surrogate
        {"\xF4\x90\x80\x80", "????"},          // above U+10FFFF
        {"\xF5\x80\x80\x80", "????"},
        {"\xFE\xFF", "??"},
        {"\xC5\xA1\xC5", "\x9A?"},             // valid š, then a cut one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8ToCp1250(c.utf8), c.expected) << testing::PrintToString(std::string(c.utf8));
    }
}

TEST(Cp1250, TruncatedSequenceDoesNotReadPastTheView) {
    // The view ends inside "š" and "€"; the bytes after it must not complete them.
    const std::string buffer = "x\xC5\xA1" "y\xE2\x82\xAC";
    EXPECT_EQ(utf8ToCp1250(std::string_view(buffer.data(), 2)), "x?");
    EXPECT_EQ(utf8ToCp1250(std::string_view(buffer.data(), 6)), "x\x9Ay??");
    EXPECT_EQ(utf8ToCp1250(buffer), "x\x9Ay\x80");
}

}  // namespace
}  // namespace tarvika
