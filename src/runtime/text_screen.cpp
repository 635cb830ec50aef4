/*
 * Keeps the lines of the text screen and places printed text on them. Printing works on a local
 * copy of the cursor position, writes row by row through putLine, and stores the position back at
 * the end. Changes to the lines reach the observer, if one is set, after the lines have been
 * updated.
 */
#include "runtime/text_screen.h"

#include <algorithm>

namespace tarvika {

void TextScreen::putLine(int row, std::string text)
{
    std::string& line = lines_.at(static_cast<std::size_t>(row));
    // An unchanged line causes no call to the observer.
    if (line == text) return;
    line = std::move(text);
    if (observer_) observer_->lineChanged(row);
}

void TextScreen::scroll()
{
    for (std::size_t r = 0; r + 1 < lines_.size(); ++r) lines_[r] = std::move(lines_[r + 1]);
    // The last string has been moved from, which leaves its content unspecified, so it is cleared
    // explicitly.
    lines_.back().clear();
    if (observer_) observer_->scrolled();
}

void TextScreen::clear()
{
    for (auto& line : lines_) line.clear();
    if (observer_) observer_->cleared();
}

void TextScreen::showCursor(int row, int column)
{
    if (observer_) observer_->cursorMoved(row, column);
}

namespace {

struct Position {
    int column;
    int row;
};

void newLine(TextScreen& screen, Position& pos)
{
    pos.column = 0;
    if (++pos.row > TextScreen::kRows - 1) {
        // The row never passes the last one; the text moves up under it instead.
        pos.row = TextScreen::kRows - 1;
        screen.scroll();
    }
}

void overwrite(TextScreen& screen, const Position& pos, const std::string& piece)
{
    std::string line = screen.line(pos.row);
    // Padding to full width first makes the replace position valid for a line still empty or a
    // cursor at column 80, where an empty piece is accepted.
    line.resize(TextScreen::kColumns, ' ');
    line.replace(static_cast<std::size_t>(pos.column), piece.size(), piece);
    screen.putLine(pos.row, std::move(line));
}

}  // namespace

void writescreen(TextScreen& screen, tscrcursor& cursor, std::uint8_t printmode, const std::string& text)
{
    Position pos{cursor.getcolumn(), cursor.getrow()};
    std::string rest = text;
    // Ten characters at column 75 are split 5 and 5, ending at column 5 of the next row. Text that
    // ends exactly at column 80 does not wrap yet; the next non-empty text starts with a room of 0
    // and moves to a new row.
    while (pos.column + rest.size() > static_cast<std::size_t>(TextScreen::kColumns)) {
        const auto room = static_cast<std::size_t>(TextScreen::kColumns - pos.column);
        overwrite(screen, pos, rest.substr(0, room));
        rest.erase(0, room);
        newLine(screen, pos);
    }
    overwrite(screen, pos, rest);
    pos.column += static_cast<int>(rest.size());

    if (printmode == 0) {
        newLine(screen, pos);
    } else if (printmode == 2) {
        // From column 73 on, the next multiple of 8 would be the screen's edge, so output goes to
        // a new row. Otherwise columns 10 to 15 move to 16, and 16 itself stays.
        if (pos.column >= 73) {
            newLine(screen, pos);
        } else {
            const int a = pos.column % 8;
            if (a == 1) pos.column += 1;
            else if (a > 1) pos.column += 8 - a;
        }
    }
    cursor.setcolumn(static_cast<std::uint8_t>(pos.column));
    cursor.setrow(static_cast<std::uint8_t>(pos.row));
    screen.showCursor(pos.row, pos.column);
}

std::string lastPrintedLine(const TextScreen& screen, const tscrcursor& cursor)
{
    int row = std::min<int>(cursor.getrow(), TextScreen::kRows - 1);
    // At column 0 the search starts one row higher; on row 0 that gives -1, the loop is skipped
    // and the result is empty.
    if (cursor.getcolumn() == 0) --row;
    for (; row >= 0; --row) {
        const std::string& line = screen.line(row);
        // Without the cast, letters above 127 could be negative as char and count as blanks.
        const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
        const auto first = std::find_if_not(line.begin(), line.end(), blank);
        const auto last = std::find_if_not(line.rbegin(), line.rend(), blank).base();
        if (first < last) return std::string(first, last);
    }
    return {};
}

}  // namespace tarvika
