#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tarvika {

// The cursor of the text screen: column 0..80 (80 stands just past the last character), row 0..23.
class tscrcursor {
public:
    std::uint8_t getcolumn() const { return column_; }
    std::uint8_t getrow() const { return row_; }
    void setcolumn(std::uint8_t column) { column_ = column; }
    void setrow(std::uint8_t row) { row_ = row; }

private:
    std::uint8_t column_ = 0;
    std::uint8_t row_ = 0;
};

// Follows the screen: a display updates only what changed.
class ScreenObserver {
public:
    virtual ~ScreenObserver() = default;
    virtual void lineChanged(int row) = 0;
    // Line 0 is gone, the others moved up by one, an empty line is at the bottom.
    virtual void scrolled() = 0;
    virtual void cleared() = 0;
    // Where the next text will be written.
    virtual void cursorMoved(int row, int column) = 0;
};

// 24 lines of Windows-1250 text; a line is empty or exactly 80 characters once written.
class TextScreen {
public:
    static constexpr int kRows = 24;
    static constexpr int kColumns = 80;

    const std::string& line(int row) const { return lines_.at(static_cast<std::size_t>(row)); }
    void putLine(int row, std::string text);
    // Scroll up by one line: line 0 is lost, an empty line appears at the bottom.
    void scroll();
    void clear();

    // Tells the display where the cursor stands.
    void showCursor(int row, int column);

    void setObserver(ScreenObserver* observer) { observer_ = observer; }

private:
    std::array<std::string, kRows> lines_{};
    ScreenObserver* observer_ = nullptr;
};

// The text of the nearest line at or above the cursor that holds more than blanks (the line the
// cursor stands in counts only once something is written in it), without blanks at its ends;
// empty when there is none. It is what the program asked last.
std::string lastPrintedLine(const TextScreen& screen, const tscrcursor& cursor);

// Write `text` at the cursor and apply the layout `printmode` (0 new line, 2 next 8-column zone,
// anything else stays after the text). Long texts wrap; output past the last row scrolls.
void writescreen(TextScreen& screen, tscrcursor& cursor, std::uint8_t printmode, const std::string& text);

}  // namespace tarvika
