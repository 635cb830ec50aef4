#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvika {

// The bytes of an INI file, read and edited line by line. A write changes the one line that holds
// the key, or adds one line (and a header when the section is new); every other byte stays.
//
// Lines end at "\n" (a "\r" before it belongs to the ending); a "\r" that ends the file ends its
// last line as "\r\n" would. Blanks are spaces and tabs.
// - "[name]" opens a section; text after "]" is ignored. A line "[name" without "]" is no header.
// - "key=value" with a non-empty key is a setting; blanks around key and value do not count.
// - Anything else (blank lines, comments after ";" or "#", "=value", lines without "=") is kept
//   and means nothing. Any byte, NUL included, is text.
// Section and key names match without regard to ASCII letter case; all lines headed by the same
// section name form that section. Keys before the first header belong to no section.
class IniText {
public:
    explicit IniText(std::string bytes);

    const std::string& bytes() const { return bytes_; }

    // The value of the first line of the section that sets the key.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Replaces that value in place. Without such a line, adds "key=value" after the last setting or
    // other text of the section's first block (its header spelled as it is); without the section,
    // adds the section at the end. New lines end as the file's first line does.
    // Names and value are single lines: a line break in them throws std::invalid_argument.
    void setValue(std::string_view section, std::string_view key, std::string_view value);

private:
    enum class Kind { Blank, Comment, Header, Setting, Other };
    struct Line {
        std::size_t begin = 0;
        std::size_t contentEnd = 0;  // before the line ending
        std::size_t end = 0;         // after the line ending
        Kind kind = Kind::Other;
        std::string name;  // of the header or setting
        std::size_t valueBegin = 0;
        std::size_t valueEnd = 0;
        int header = -1;  // index of the header line above, -1 before the first
    };

    void parse();
    Line classify(std::size_t begin, std::size_t contentEnd, std::size_t end) const;
    const Line* findSetting(std::string_view section, std::string_view key) const;
    const Line* findHeader(std::string_view section) const;
    std::string newline() const;
    // What must follow `line` before a line is added after it: nothing unless it ends the file
    // without a "\n".
    std::string completion(const Line& line) const;

    std::string bytes_;
    std::vector<Line> lines_;
};

}  // namespace tarvika
