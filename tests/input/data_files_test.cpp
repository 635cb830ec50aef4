/*
 * Checks the installed key name files and the Czech braille table against what is written out
 * here, so that a character lost, repeated or moved in a data file fails a test. The loaded texts
 * are Windows-1250 bytes and the lists are UTF-8, so one side is converted before they meet. The
 * two braille tests map the loaded table in opposite directions: from text to pattern, to compare
 * the whole set, and from pattern to text, to find a cell with two meanings and then type through
 * braillelookup.
 */
#include "input/braille/braille_table.h"
#include "input/echo/key_names.h"
#include "text/cp1250.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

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
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int code = 32; code <= 255; ++code) {
        const std::string character(1, static_cast<char>(code));
        // Byte 0x81, for instance, has no character and converts to U+FFFD, which is EF BF BD in
        // UTF-8. The no-break space (160) and the soft hyphen (173) stay in the set and need a
        // name.
        if (code == 127 || cp1250ToUtf8(character) == "\xEF\xBF\xBD") continue;  // DEL; undefined bytes
        codes.insert(static_cast<std::uint8_t>(code));
    }
    return codes;
}

TEST(DataFiles, EachKeyNamesFileNamesEveryTypedCharacterOnceWithDistinctNames)
{
    for (const char* file : {"czech.eky", "english.eky", "slovak.eky"}) {
        SCOPED_TRACE(file);
        // Each file gets a new table, so a name loaded from one cannot stand in for a name missing
        // from the next.
        KeyNameTable keynames;
        ASSERT_NO_THROW(loadkeynames(keynames, installed(file)));
        std::map<std::uint8_t, std::string> named;
        std::set<std::string> names;
        for (const echokeytype& slot : keynames) {
            // A slot with an empty name counts as unused, so a code listed with a blank name is
            // reported below as having none.
            if (slot.name.empty()) continue;
            // emplace does not overwrite, and its `second` is false when the code is already
            // there. The int() makes the message show a number, since a std::uint8_t prints as a
            // character.
            EXPECT_TRUE(named.emplace(slot.code, slot.name).second) << "code " << int(slot.code) << " twice";
            EXPECT_TRUE(names.insert(slot.name).second) << cp1250ToUtf8(slot.name) << " names two characters";
        }
        for (const std::uint8_t code : codesToName()) EXPECT_TRUE(named.count(code)) << "no name for " << int(code);
    }
}

// The Czech braille character set as its readers learn it (the Teiresiás centre of Masaryk University,
// "Česká znaková sada Braillova písma"; the Czech blind union's alphabet agrees): character and dots.
constexpr std::pair<const char*, const char*> kCzechBraille[] = {
    {"a", "1"},     {"b", "12"},    {"c", "14"},    {"d", "145"},   {"e", "15"},    {"f", "124"},
    {"g", "1245"},  {"h", "125"},   {"i", "24"},    {"j", "245"},   {"k", "13"},    {"l", "123"},
    {"m", "134"},   {"n", "1345"},  {"o", "135"},   {"p", "1234"},  {"q", "12345"}, {"r", "1235"},
    {"s", "234"},   {"t", "2345"},  {"u", "136"},   {"v", "1236"},  {"w", "12356"}, {"x", "1346"},
    {"y", "13456"}, {"z", "1356"},  {"á", "16"},    {"č", "146"},   {"ď", "1456"},  {"é", "345"},
    {"ě", "126"},   {"í", "34"},    {"ň", "1246"},  {"ó", "246"},   {"ř", "2456"},  {"š", "156"},
    {"ť", "1256"},  {"ú", "346"},   {"ů", "23456"}, {"ý", "12346"}, {"ž", "2346"},  {".", "3"},
    {",", "2"},     {";", "23"},    {":", "25"},    {"?", "26"},    {"!", "235"},   {"-", "36"},
    {"+", "256"},   {"/", "12456"}, {"*", "35"},    {"(", "236"},   {")", "356"},   {"\"", "2356"},
    {"'", "4"},     {"|", "456"},
    // Slovak ĺ: its cell is the one the Czech set gives to no character.
    {"ĺ", "46"},
};

// The capital of each letter above, and the number sign's digits and signs on the cells of a to j, p, r, ú.
constexpr std::pair<const char*, const char*> kCapitals[] = {
    {"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}, {"e", "E"}, {"f", "F"}, {"g", "G"}, {"h", "H"},
    {"i", "I"}, {"j", "J"}, {"k", "K"}, {"l", "L"}, {"m", "M"}, {"n", "N"}, {"o", "O"}, {"p", "P"},
    {"q", "Q"}, {"r", "R"}, {"s", "S"}, {"t", "T"}, {"u", "U"}, {"v", "V"}, {"w", "W"}, {"x", "X"},
    {"y", "Y"}, {"z", "Z"}, {"á", "Á"}, {"č", "Č"}, {"ď", "Ď"}, {"é", "É"}, {"ě", "Ě"}, {"í", "Í"},
    {"ň", "Ň"}, {"ó", "Ó"}, {"ř", "Ř"}, {"š", "Š"}, {"ť", "Ť"}, {"ú", "Ú"}, {"ů", "Ů"}, {"ý", "Ý"},
    {"ž", "Ž"}, {"ĺ", "Ĺ"},
};
// The left side names a cell by its plain character, not by its dots: {"ú", "§"} puts § on 346,
// the pattern of ú in kCzechBraille.
constexpr std::pair<const char*, const char*> kNumbers[] = {
    {"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}, {"f", "6"}, {"g", "7"}, {"h", "8"},
    {"i", "9"}, {"j", "0"}, {"p", "%"}, {"r", "‰"}, {"ú", "§"}, {",", ","}, {".", "."},
};

TEST(DataFiles, BrailleTableIsTheCzechCharacterSet)
{
    BrailleTable table;
    ASSERT_NO_THROW(loadbrailletable(table, installed("czech.ebt")));
    std::map<std::string, std::map<std::string, std::string>> shipped;  // section -> text -> pattern
    for (std::size_t i = 0; i < table.brlcharcount; ++i) {
        const brlchartype& cell = table.brlchars[i];
        shipped[cell.section][cp1250ToUtf8(cell.text)] = cell.pattern;
    }

    std::map<std::string, std::string> published(std::begin(kCzechBraille), std::end(kCzechBraille));
    EXPECT_EQ(shipped[""], published);

    std::map<std::string, std::string> capitals, numbers;
    // "A" gets the pattern of "a", "1". The subscript would add an empty entry for a letter not in
    // the list, so `published` is compared before these loops.
    for (const auto& [letter, capital] : kCapitals) capitals[capital] = published[letter];
    for (const auto& [cell, text] : kNumbers) numbers[text] = published[cell];
    EXPECT_EQ(shipped["#cap"], capitals);
    EXPECT_EQ(shipped["#num"], numbers);
    // The subscripts above create these three sections where they are absent, so a larger size
    // means the file has a section of another name.
    EXPECT_EQ(shipped.size(), 3u) << "only the plain cells and the two prefixes' sections";

    ASSERT_EQ(table.brlprefixcount, 2);
    EXPECT_EQ(table.brlprefixes[0].name + "=" + table.brlprefixes[0].pattern, "#cap=6");
    EXPECT_EQ(table.brlprefixes[1].name + "=" + table.brlprefixes[1].pattern, "#num=3456");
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
        // Starting from '0', each dot must be greater than the one before and at most '6': "146"
        // passes, "164" and "11" do not. The lookup compares patterns as they stand, so one out of
        // order would never match a chord.
        std::string previous = "0";
        for (const char dot : cell.pattern) {
            EXPECT_TRUE(dot > previous.back() && dot <= '6') << "pattern " << cell.pattern;
            previous = dot;
        }
    }
    ASSERT_GE(table.brlprefixcount, 2);
    EXPECT_EQ(table.brlprefixes[0].name, kCapitalPrefix);

    // Windows-1250 has one byte for each letter, so one index pairs a small letter with its
    // capital; in UTF-8 "á" takes two bytes.
    const std::string smalls = utf8ToCp1250("abcdefghijklmnopqrstuvwxyzáčďéěíňóřšťúůýž");
    const std::string capitals = utf8ToCp1250("ABCDEFGHIJKLMNOPQRSTUVWXYZÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ");
    std::map<char, std::string> patternOf;
    for (const auto& [pattern, text] : cells[""]) patternOf[text.front()] = pattern;
    for (std::size_t i = 0; i < smalls.size(); ++i) {
        const std::string small(1, smalls[i]);
        ASSERT_TRUE(patternOf.count(smalls[i])) << cp1250ToUtf8(small) << " is missing";
        // The prefix is new for each letter, so a capital sign left waiting after a failure does
        // not reach the next one.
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
    // The space chord types a blank and ends the number prefix, so the cell that gave "1" in the
    // loop gives "a" again.
    digits += braillelookup(table, " ", prefix);
    digits += braillelookup(table, patternOf['a'], prefix);
    EXPECT_EQ(digits, "1234567890 a");
}

}  // namespace
}  // namespace tarvika
