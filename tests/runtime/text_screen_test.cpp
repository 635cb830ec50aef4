/*
 * Checks how text lands on an 80-column screen with rows 0 to 23, and where the cursor is left.
 * Tests place the cursor, write through one helper, then compare screen rows and the cursor
 * position. Mode 0 fills the rest of the row with blanks and moves to the next, 2 advances to a
 * column stop, and 1, 3 and 255 stay behind the text. A last check looks for the nearest non-blank
 * line at or above the cursor, trimmed of its blanks.
 */
#include "runtime/text_screen.h"

#include <gtest/gtest.h>

namespace tarvika {
namespace {

struct Screen {
    TextScreen screen;
    tscrcursor cursor;

    void write(const std::string& text, std::uint8_t mode) { writescreen(screen, cursor, mode, text); }
    void at(int column, int row)
    {
        cursor.setcolumn(static_cast<std::uint8_t>(column));
        cursor.setrow(static_cast<std::uint8_t>(row));
    }
    std::pair<int, int> position() const { return {cursor.getcolumn(), cursor.getrow()}; }
};

TEST(TextScreen, LongTextWrapsOverRowsAndEndsOnNewLine)
{
    Screen s;
    std::string text;
    for (int i = 0; i < 200; ++i) text += static_cast<char>('a' + i % 26);
    s.write(text, 0);
    // The 200 characters split into 80, 80 and 40; the third row is then padded with 40 blanks, so
    // the cursor ends on row 3, which is still untouched.
    EXPECT_EQ(s.screen.line(0), text.substr(0, 80));
    EXPECT_EQ(s.screen.line(1), text.substr(80, 80));
    EXPECT_EQ(s.screen.line(2), text.substr(160) + std::string(40, ' '));
    EXPECT_EQ(s.position(), std::make_pair(0, 3));
    EXPECT_TRUE(s.screen.line(3).empty());
}

TEST(TextScreen, TextEndingAtColumn80StaysThereUntilTheNextNonEmptyText)
{
    Screen s;
    s.write(std::string(80, 'x'), 1);
    // Column 80 is one past the last cell: the wrap is held back until there is a character to
    // place, so an empty write adds no row.
    EXPECT_EQ(s.position(), std::make_pair(80, 0));
    s.write("", 1);
    EXPECT_EQ(s.position(), std::make_pair(80, 0));
    EXPECT_TRUE(s.screen.line(1).empty());
    s.write("next", 1);
    EXPECT_EQ(s.position(), std::make_pair(4, 1));
    EXPECT_EQ(s.screen.line(1).substr(0, 4), "next");
}

TEST(TextScreen, NewLineOnLastRowScrollsUp)
{
    Screen s;
    s.write("first", 0);
    s.at(0, 23);
    s.write("bottom", 0);
    EXPECT_EQ(s.position(), std::make_pair(0, 23));
    // The scroll moves row 23 to row 22 and leaves the cursor on the freed last row.
    EXPECT_EQ(s.screen.line(22).substr(0, 6), "bottom");
    EXPECT_TRUE(s.screen.line(23).empty());
    EXPECT_TRUE(s.screen.line(0).empty()) << "the first line was scrolled away";
}

TEST(TextScreen, WritingOverwritesOnlyTheCharactersUnderTheText)
{
    Screen s;
    s.write("hello world", 1);
    s.at(6, 0);
    s.write("WO", 1);
    EXPECT_EQ(s.screen.line(0), "hello WOrld" + std::string(69, ' '));
}

TEST(TextScreen, EmptyTextPadsTheLineAndMovesOn)
{
    Screen s;
    s.write("", 0);
    EXPECT_EQ(s.screen.line(0), std::string(80, ' '));
    EXPECT_EQ(s.position(), std::make_pair(0, 1));
}

TEST(TextScreen, ZoneModeMovesToTheNextEightColumnZone)
{
    // Starts at 0, 8 and 72 stay put, while 73 has no stop left and goes to the next row.
    const struct {
        int from;
        int column;
        int row;
    } cases[] = {{5, 8, 0}, {9, 10, 0}, {8, 8, 0}, {72, 72, 0}, {73, 0, 1}, {0, 0, 0}, {15, 16, 0}, {17, 18, 0}};
    for (const auto& c : cases) {
        Screen s;
        s.at(c.from, 0);
        s.write("", 2);
        EXPECT_EQ(s.position(), std::make_pair(c.column, c.row)) << "from column " << c.from;
    }
}

TEST(TextScreen, OtherModesStayAfterTheText)
{
    for (std::uint8_t mode : {1, 3, 255}) {
        Screen s;
        s.write("7", mode);
        EXPECT_EQ(s.position(), std::make_pair(1, 0));
    }
}

TEST(TextScreen, LastPrintedLineIsTheQuestionAboveTheCursor)
{
    Screen s;
    EXPECT_EQ(lastPrintedLine(s.screen, s.cursor), "") << "an empty screen";
    s.write("  how many players?", 0);
    s.write("", 0);
    EXPECT_EQ(lastPrintedLine(s.screen, s.cursor), "how many players?") << "blank lines between are skipped";
    s.write("name:", 1);
    EXPECT_EQ(lastPrintedLine(s.screen, s.cursor), "name:") << "a prompt on the cursor's own line";
}

}  // namespace
}  // namespace tarvika
