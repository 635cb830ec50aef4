#include "input/echo/accent_pairs.h"
#include "input/echo/key_names.h"
#include "runtime/basic_error.h"
#include "runtime/io_error.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tarvika {
namespace {

struct KeyNamesTest : ::testing::Test {
    void load(const std::string& content)
    {
        const std::string path = folder.file("names.eky");
        std::ofstream(path, std::ios::binary) << content;
        loadkeynames(keynames, path);
    }
    std::string nameOf(std::uint8_t code) const
    {
        const echokeytype* slot = findkeyname(keynames, code);
        return slot ? slot->name : "(none)";
    }

    test::TempFolder folder;
    KeyNameTable keynames;
};

TEST_F(KeyNamesTest, FirstLineOfACodeWinsAndNamesAreKeptAsTheyAre)
{
    load("65=first A\n\n65=second A\r\n32= space \n61=a=b\n300=comma\n66=\n-63=A acute\n+67=C\n");
    EXPECT_EQ(nameOf(65), "first A");
    EXPECT_EQ(nameOf(32), " space ");
    EXPECT_EQ(nameOf(61), "a=b");
    EXPECT_EQ(nameOf(44), "comma") << "300 is kept as its low byte";
    EXPECT_EQ(nameOf(66), "");
    EXPECT_EQ(nameOf(0xC1), "A acute");
    EXPECT_EQ(nameOf(67), "C");
    EXPECT_EQ(nameOf(68), "(none)");
    EXPECT_EQ(keynames[1].name, "second A") << "empty lines take no slot";
}

TEST_F(KeyNamesTest, MoreThan256LinesWrapToSlotZero)
{
    std::string content;
    for (int i = 1; i <= 258; ++i) content += std::to_string(i) + "=n" + std::to_string(i) + "\n";
    load(content);
    EXPECT_EQ(keynames[0].code, 1);  // 257 as a byte
    EXPECT_EQ(keynames[0].name, "n257");
    EXPECT_EQ(keynames[1].name, "n258");
    EXPECT_EQ(keynames[2].name, "n3");
    EXPECT_EQ(nameOf(1), "n257");
}

TEST_F(KeyNamesTest, CodeThatIsNoNumberRaisesAndKeepsTheEntriesBefore)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"x=name", "'x' is not a valid integer value"},
        {"=name", "'' is not a valid integer value"},
        {" 66=name", "' 66' is not a valid integer value"},
        {"99999999999=name", "'99999999999' is not a valid integer value"},
        {"+-5=name", "'+-5' is not a valid integer value"},
        {"just a word", "'just a word' is not a valid integer value"},
    };
    for (const auto& [line, message] : cases) {
        keynames = {};
        try {
            load("65=A\n" + line + "\n66=B\n");
            ADD_FAILURE() << line;
        } catch (const BasicError& error) {
            EXPECT_EQ(error.what(), message);
        }
        EXPECT_EQ(nameOf(65), "A") << line;
        EXPECT_EQ(nameOf(66), "(none)") << line;
    }
}

TEST_F(KeyNamesTest, MissingFileRaisesAnIoError)
{
    try {
        loadkeynames(keynames, folder.file("czech.eky"));
        ADD_FAILURE() << "no file";
    } catch (const IoError& error) {
        EXPECT_STREQ(error.what(), "File not found");
    }
}

TEST(IsCapital, PlainLettersByRangeAccentedOnesByTheirCodePageRow)
{
    struct Case {
        std::uint8_t code;
        int row;
        bool capital;
    };
    const Case cases[] = {
        {0xC8, 2, true},   // Č
        {0xE8, 2, false},  // č
        {0xA7, 2, false},  // § closes the row
        {0x8A, 2, true},   // Š
        {0xBC, 2, true},   // Ľ
        {0xBE, 2, false},  // ľ
        {0xA3, 2, false},  // Ł is in no pair
        {0x61, 2, false},
        {0x5B, 2, false},  // [ just after Z
        {0xAC, 1, true},   // Č in CP852
        {0xC8, 3, true},   // Č in ISO 8859-2
        {0xE3, 4, true},   // Č in KOI8-ČS
        {0x83, 4, false},  // § in KOI8-ČS
        {0x8E, 0, true},   // Ä in Kamenický, where 0x8E is the first occurrence
        {0x9A, 6, true},   // Ü in CP437
        {0xC8, 8, false},  // no such row
    };
    for (const Case& c : cases) {
        EXPECT_EQ(iscapital(c.code, c.row), c.capital) << std::hex << int(c.code) << " row " << c.row;
    }
    for (int row = 0; row < 8; ++row) {
        EXPECT_TRUE(iscapital('A', row));
        EXPECT_TRUE(iscapital('Z', row));
        EXPECT_FALSE(iscapital('a', row));
    }
}

}  // namespace
}  // namespace tarvika
