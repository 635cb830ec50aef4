#include "input/braille/braille_table.h"
#include "input/echo/key_names.h"
#include "text/cp1250.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace tarvika {
namespace {

std::string installed(const std::string& name)
{
    return std::string(TARVIKA_APP_DIR) + "/" + name;
}

// With their dead keys and AltGr, the Czech, Slovak and US layouts reach nearly every printable
// Windows-1250 character; each key names file names them all, and the keys Backspace, Tab, Enter
// and Escape.
std::set<std::uint8_t> codesToName()
{
    std::set<std::uint8_t> codes = {8, 9, 13, 27};
    for (int code = 32; code <= 255; ++code) {
        const std::string character(1, static_cast<char>(code));
        if (code == 127 || cp1250ToUtf8(character) == "\xEF\xBF\xBD") continue;  // DEL; undefined bytes
        codes.insert(static_cast<std::uint8_t>(code));
    }
    return codes;
}

TEST(DataFiles, EachKeyNamesFileNamesEveryTypedCharacterOnceWithDistinctNames)
{
    for (const char* file : {"czech.eky", "english.eky", "slovak.eky"}) {
        SCOPED_TRACE(file);
        KeyNameTable keynames;
        ASSERT_NO_THROW(loadkeynames(keynames, installed(file)));
        std::map<std::uint8_t, std::string> named;
        std::set<std::string> names;
        for (const echokeytype& slot : keynames) {
            if (slot.name.empty()) continue;
            EXPECT_TRUE(named.emplace(slot.code, slot.name).second) << "code " << int(slot.code) << " twice";
            EXPECT_TRUE(names.insert(slot.name).second) << cp1250ToUtf8(slot.name) << " names two characters";
        }
        for (const std::uint8_t code : codesToName()) EXPECT_TRUE(named.count(code)) << "no name for " << int(code);
    }
}

TEST(DataFiles, BrailleTableHasLettersCapitalsAndDigitsAndOneMeaningPerCell)
{
    BrailleTable table;
    ASSERT_NO_THROW(loadbrailletable(table, installed("czech.ebt")));

    std::map<std::string, std::map<std::string, std::string>> cells;  // section -> pattern -> text
    for (std::size_t i = 0; i < table.brlcharcount; ++i) {
        const brlchartype& cell = table.brlchars[i];
        EXPECT_TRUE(cells[cell.section].emplace(cell.pattern, cell.text).second)
            << "pattern " << cell.pattern << " twice in section '" << cell.section << "'";
        std::string previous = "0";
        for (const char dot : cell.pattern) {
            EXPECT_TRUE(dot > previous.back() && dot <= '6') << "pattern " << cell.pattern;
            previous = dot;
        }
    }
    ASSERT_GE(table.brlprefixcount, 2);
    EXPECT_EQ(table.brlprefixes[0].name, kCapitalPrefix);

    const std::string smalls = utf8ToCp1250("abcdefghijklmnopqrstuvwxyzáčďéěíňóřšťúůýž");
    const std::string capitals = utf8ToCp1250("ABCDEFGHIJKLMNOPQRSTUVWXYZÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ");
    std::map<char, std::string> patternOf;
    for (const auto& [pattern, text] : cells[""]) patternOf[text.front()] = pattern;
    for (std::size_t i = 0; i < smalls.size(); ++i) {
        const std::string small(1, smalls[i]);
        ASSERT_TRUE(patternOf.count(smalls[i])) << cp1250ToUtf8(small) << " is missing";
        std::string prefix;
        EXPECT_EQ(braillelookup(table, table.brlprefixes[0].pattern, prefix), "");
        EXPECT_EQ(braillelookup(table, patternOf[smalls[i]], prefix), std::string(1, capitals[i]))
            << "capital of " << cp1250ToUtf8(small);
    }

    // The number sign, then the cells of a to j, type the digits until the space chord.
    std::string digits;
    std::string prefix;
    braillelookup(table, table.brlprefixes[1].pattern, prefix);
    for (const char letter : std::string("abcdefghij")) digits += braillelookup(table, patternOf[letter], prefix);
    digits += braillelookup(table, " ", prefix);
    digits += braillelookup(table, patternOf['a'], prefix);
    EXPECT_EQ(digits, "1234567890 a");
}

}  // namespace
}  // namespace tarvika
