/*
 * Writes small table files to a temporary folder, loads them and looks up dot patterns in them, to
 * pin down both the file format and the prefix rules. The fixture keeps one table and one prefix
 * string; a lookup reads the prefix and may change it, so what a pattern types depends on the
 * patterns before it. Some tests read the loaded slots and counts directly, because several format
 * rules do not show in what is typed.
 */
#include "input/braille/braille_table.h"
#include "runtime/io_error.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace tarvika {
namespace {

struct BrailleTableTest : ::testing::Test {
    // Reads `content` as a table file; the prefix state starts empty.
    void load(const std::string& content)
    {
        const std::string path = folder.file("table.ebt");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read. Binary mode keeps CR and LF as the test wrote them.
        std::ofstream(path, std::ios::binary) << content;
        loadbrailletable(table, path);
    }

    // Looks up each pattern in turn; returns what each typed, the prefix in force after it in brackets.
    std::vector<std::string> type(const std::vector<std::string>& patterns)
    {
        std::vector<std::string> typed;
        for (const std::string& pattern : patterns) {
            // The lookup updates `prefix`, a member of the fixture, so a second call of type()
            // goes on from where the first ended.
            const std::string text = braillelookup(table, pattern, prefix);
            typed.push_back(text + "[" + prefix + "]");
        }
        return typed;
    }

    test::TempFolder folder;
    BrailleTable table;
    std::string prefix;
};

constexpr const char* kTable =
    "remark before any section\n"
    "[prefixes]\n"
    "#cap=6\n"
    "not a prefix line\n"
    "#num=3456\n"
    "[characters]\n"
    "a=1\n"
    "b=12\n"
    "#=3456\n"  // shadowed by the number sign
    "[#cap]\n"
    "A=1\n"
    "[#num]\n"
    "1=1\n"
    "2=12\n";

// Under a prefix only that prefix's section is searched: "12" types nothing after the capital sign
// although the plain "b" has that pattern, and the sign stays in force until "1" gives "A".
TEST_F(BrailleTableTest, CapitalSignActsOnOneCellAndWaitsForACellItKnows)
{
    load(kTable);
    EXPECT_EQ(type({"6", "1", "1", "6", "12", "1", "1"}),
              (std::vector<std::string>{"[#cap]", "A[]", "a[]", "[#cap]", "[#cap]", "A[]", "a[]"}));
}

TEST_F(BrailleTableTest, NumberSignLastsUntilTheSpaceChord)
{
    load(kTable);
    EXPECT_EQ(type({"3456", "1", "12", "1", "13", " ", "1"}),
              (std::vector<std::string>{"[#num]", "1[#num]", "2[#num]", "1[#num]", "[#num]", " []", "a[]"}));
}

// The signs do not stack: after "A" the prefix is empty, not back at "#num".
TEST_F(BrailleTableTest, AnotherPrefixSignReplacesTheOneInForce)
{
    load(kTable);
    EXPECT_EQ(type({"3456", "6", "1"}), (std::vector<std::string>{"[#num]", "[#cap]", "A[]"}));
}

TEST_F(BrailleTableTest, UnknownAndEmptyPatternsTypeNothingAndKeepThePrefix)
{
    load(kTable + std::string("[characters]\nz=\n"));  // a damaged entry with no dots
    prefix = "#num";
    EXPECT_EQ(type({"123456", "", "21"}), (std::vector<std::string>{"[#num]", "[#num]", "[#num]"}));
    // With no prefix in force the plain section is searched, the one that holds "z=", so an empty
    // pattern must type nothing even though an entry equals it.
    prefix.clear();
    EXPECT_EQ(type({""}), std::vector<std::string>{"[]"}) << "the later releases of a chord type nothing";
}

TEST_F(BrailleTableTest, DotsOutOfOrderOrWithBlanksNeverMatch)
{
    load("[characters]\nb=21\nc= 14\nd =145\n");
    EXPECT_EQ(type({"12", "14"}), (std::vector<std::string>{"[]", "[]"}));
    EXPECT_EQ(braillelookup(table, " 14", prefix), "c") << "nothing is trimmed";
    EXPECT_EQ(braillelookup(table, "145", prefix), "d ");
}

TEST_F(BrailleTableTest, WithoutPrefixesSectionCharactersStillWork)
{
    load("[characters]\na=1\n#=3456\n\n[#cap]\nA=1\n");
    EXPECT_EQ(table.brlprefixcount, 0);
    // With no number sign defined, "3456" types the "#" that is shadowed in kTable.
    EXPECT_EQ(type({"1", "3456", "6"}), (std::vector<std::string>{"a[]", "#[]", "[]"}));
}

TEST_F(BrailleTableTest, OnlyTheLastPrefixesSectionCountsButCharactersAddUp)
{
    load("[prefixes]\n#cap=6\n#num=3456\n[characters]\na=1\n[prefixes]\n#big=46\n[#cap]\nA=1\n[characters]\nb=12\n");
    ASSERT_EQ(table.brlprefixcount, 1);
    EXPECT_EQ(table.brlprefixes[0].name, "#big");
    // These are "a", "A" and "b": the "[#cap]" entry is stored although the last prefixes section
    // no longer lists "#cap".
    EXPECT_EQ(table.brlcharcount, 3);
    EXPECT_EQ(type({"6", "3456", "12", "46"}), (std::vector<std::string>{"[]", "[]", "b[]", "[#big]"}));
}

TEST_F(BrailleTableTest, HeaderRules)
{
    // A blank after the bracket makes another name ("prefixes]"): the section is skipped. So is any
    // name that is neither a table section nor a prefix's, and a lone "[" ends a section.
    load("[prefixes] \n#cap=6\n[Characters]\nx=1\n[other]\ny=1\n[characters]\na=1\n[\nz=2\n[#cap]\nA=1\n");
    EXPECT_EQ(table.brlprefixcount, 0);
    ASSERT_EQ(table.brlcharcount, 2);
    EXPECT_EQ(table.brlchars[0].text, "a");
    EXPECT_EQ(table.brlchars[1].section, "#cap");
}

TEST_F(BrailleTableTest, EntrySplitsAtTheFirstEqualsSign)
{
    // A line without "=" serves as both name and pattern, and "==1" splits into an empty text and
    // the pattern "=1".
    load("[prefixes]\n#odd\n#a=b=c\n[characters]\nplain\n==1\n");
    EXPECT_EQ(table.brlprefixes[0].name, "#odd");
    EXPECT_EQ(table.brlprefixes[0].pattern, "#odd");
    EXPECT_EQ(table.brlprefixes[1].name, "#a");
    EXPECT_EQ(table.brlprefixes[1].pattern, "b=c");
    EXPECT_EQ(table.brlchars[0].text, "plain");
    EXPECT_EQ(table.brlchars[0].pattern, "plain");
    EXPECT_EQ(table.brlchars[1].text, "");
    EXPECT_EQ(table.brlchars[1].pattern, "=1");
}

TEST_F(BrailleTableTest, CrLfLineEndsAreNotPartOfTheEntries)
{
    load("[prefixes]\r\n#cap=6\r\n[characters]\r\na=1\r\nb\r=12\r\n[#cap]\r\nA=1");
    EXPECT_EQ(type({"6", "1"}), (std::vector<std::string>{"[#cap]", "A[]"}));
    EXPECT_EQ(table.brlchars[1].text, "b\r") << "a CR inside a line stays";
}

TEST_F(BrailleTableTest, EntriesBeyondTheSlotsAreIgnored)
{
    std::string content = "[prefixes]\n";
    for (int i = 1; i <= 12; ++i) content += "#p" + std::to_string(i) + "=p" + std::to_string(i) + "\n";
    content += "[characters]\n";
    for (int i = 1; i <= 300; ++i) content += "c" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    load(content);
    EXPECT_EQ(table.brlprefixcount, 10);
    EXPECT_EQ(table.brlprefixes[9].name, "#p10");
    EXPECT_EQ(table.brlcharcount, 255);
    EXPECT_EQ(table.brlchars[254].text, "c255");
    EXPECT_EQ(braillelookup(table, "p11", prefix), "");
    // This also shows that "p11" set no prefix: with one in force the plain section would not be
    // searched and "c255" not found.
    EXPECT_EQ(braillelookup(table, "255", prefix), "c255");
    EXPECT_EQ(braillelookup(table, "256", prefix), "");
}

TEST_F(BrailleTableTest, MissingOrUnreadableFileRaisesAnIoError)
{
    try {
        loadbrailletable(table, folder.file("czech.ebt"));
        ADD_FAILURE() << "no file";
    } catch (const IoError& error) {
        EXPECT_STREQ(error.what(), "File not found");
    }
    EXPECT_THROW(loadbrailletable(table, folder.path().string()), IoError) << "a folder cannot be read";
}

}  // namespace
}  // namespace tarvika
