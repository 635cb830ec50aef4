/*
 * Edits INI text in place: the bytes stay as they came, and a parsed list of lines holds offsets
 * into them. Lookups search that list, and a change splices only the needed bytes and then parses
 * again, because the old offsets no longer fit. This is how comments, spacing and line endings
 * elsewhere survive a write.
 */
#include "settings/ini_text.h"

#include "common/ascii.h"

#include <stdexcept>

namespace tarvika {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::size_t skipBlanks(const std::string& s, std::size_t from, std::size_t to)
{
    while (from < to && isBlank(s[from])) ++from;
    return from;
}

std::size_t trimBlanks(const std::string& s, std::size_t from, std::size_t to)
{
    while (to > from && isBlank(s[to - 1])) --to;
    return to;
}

// A line break inside a name or value would turn into extra lines at the next parse.
void requireOneLine(std::string_view text)
{
    if (text.find_first_of("\r\n") != std::string_view::npos)
        throw std::invalid_argument("a settings name or value holds a line break");
}

}  // namespace

IniText::IniText(std::string bytes) : bytes_(std::move(bytes))
{
    parse();
}

void IniText::parse()
{
    lines_.clear();
    // Index of the latest header in lines_, -1 before the first one. An index stays valid while
    // the vector grows, where a pointer would not.
    int header = -1;
    std::size_t begin = 0;
    while (begin < bytes_.size()) {
        const std::size_t newline = bytes_.find('\n', begin);
        const std::size_t end = newline == std::string::npos ? bytes_.size() : newline + 1;
        std::size_t contentEnd = newline == std::string::npos ? bytes_.size() : newline;
        // A "\r" before the "\n", or a lone one that ends the file, is the line's ending.
        if (contentEnd > begin && bytes_[contentEnd - 1] == '\r') --contentEnd;
        Line line = classify(begin, contentEnd, end);
        // Set before it is stored, so a header line carries its own index.
        if (line.kind == Kind::Header) header = static_cast<int>(lines_.size());
        line.header = header;
        lines_.push_back(std::move(line));
        begin = end;
    }
}

// Sorts one line by its first character that is not blank. In "a = 5 " at offset 0, the key ends
// at 1 and the value covers offset 4 only. A line that fits no form keeps the kind a new Line
// starts with.
IniText::Line IniText::classify(std::size_t begin, std::size_t contentEnd, std::size_t end) const
{
    Line line;
    line.begin = begin;
    line.contentEnd = contentEnd;
    line.end = end;
    const std::size_t first = skipBlanks(bytes_, begin, contentEnd);
    if (first == contentEnd) {
        line.kind = Kind::Blank;
        return line;
    }
    const char lead = bytes_[first];
    if (lead == ';' || lead == '#') {
        line.kind = Kind::Comment;
        return line;
    }
    if (lead == '[') {
        const std::size_t close = bytes_.find(']', first + 1);
        // The search runs on past this line, so a bracket found in a later line, or none at all,
        // fails this test. Text after the bracket is ignored.
        if (close < contentEnd) {
            const std::size_t nameBegin = skipBlanks(bytes_, first + 1, close);
            line.kind = Kind::Header;
            line.name = bytes_.substr(nameBegin, trimBlanks(bytes_, nameBegin, close) - nameBegin);
        }
        return line;
    }
    const std::size_t equals = bytes_.find('=', first);
    if (equals >= contentEnd) return line;
    const std::size_t keyEnd = trimBlanks(bytes_, first, equals);
    // A line such as "=5" has no key and is not a setting.
    if (keyEnd == first) return line;
    line.kind = Kind::Setting;
    line.name = bytes_.substr(first, keyEnd - first);
    line.valueBegin = skipBlanks(bytes_, equals + 1, contentEnd);
    // Only blanks are trimmed: quotes and a ";" after the value remain part of it. For "a=" both
    // offsets equal contentEnd, so the value is empty but present.
    line.valueEnd = trimBlanks(bytes_, line.valueBegin, contentEnd);
    return line;
}

const IniText::Line* IniText::findHeader(std::string_view section) const
{
    for (const Line& line : lines_)
        if (line.kind == Kind::Header && equalsIgnoringAsciiCase(line.name, section)) return &line;
    return nullptr;
}

const IniText::Line* IniText::findSetting(std::string_view section, std::string_view key) const
{
    for (const Line& line : lines_) {
        // Settings above the first header belong to no section and are never found.
        if (line.kind != Kind::Setting || line.header < 0 || !equalsIgnoringAsciiCase(line.name, key)) continue;
        // The first match in file order wins, also when several headers share the section name.
        if (equalsIgnoringAsciiCase(lines_[static_cast<std::size_t>(line.header)].name, section)) return &line;
    }
    return nullptr;
}

std::optional<std::string> IniText::value(std::string_view section, std::string_view key) const
{
    const Line* line = findSetting(section, key);
    if (!line) return std::nullopt;
    return bytes_.substr(line->valueBegin, line->valueEnd - line->valueBegin);
}

// The first "\n" in the text decides for the whole file, even when endings are mixed. Empty text
// gets "\n".
std::string IniText::newline() const
{
    const std::size_t first = bytes_.find('\n');
    if (first == std::string::npos) return !bytes_.empty() && bytes_.back() == '\r' ? "\r\n" : "\n";
    return first > 0 && bytes_[first - 1] == '\r' ? "\r\n" : "\n";
}

// Gives what must be added after a line before another can follow it; empty when the line already
// ends in "\n". Only the last line can need anything.
std::string IniText::completion(const Line& line) const
{
    if (line.end != bytes_.size() || bytes_[line.end - 1] == '\n') return {};
    // A lone "\r" at the end becomes "\r\n"; a line without an ending gets the file's.
    return line.end > line.contentEnd ? "\n" : newline();
}

void IniText::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    // All three checks come before any change, so a throw leaves the text as it was.
    requireOneLine(section);
    requireOneLine(key);
    requireOneLine(value);
    const std::string nl = newline();

    if (const Line* line = findSetting(section, key)) {
        // Only the value's own span is replaced: "a = 5 ; x" keeps the blanks round "=", and the
        // line ending stays as well.
        bytes_.replace(line->valueBegin, line->valueEnd - line->valueBegin, value);
    } else if (const Line* header = findHeader(section)) {
        // After the last line of the block that is neither blank nor a comment: those usually
        // introduce the next section.
        const Line* last = header;
        // In a block of "[a]", "x=1", a blank line and "; about b", the new key goes right after
        // "x=1". With no settings it follows the header.
        for (const Line* line = header + 1; line != lines_.data() + lines_.size() && line->kind != Kind::Header; ++line)
            if (line->kind == Kind::Setting || line->kind == Kind::Other) last = line;
        // With "[a]\nx=1" and no final line end, adding y=2 gives "[a]\nx=1\ny=2\n"; without the
        // completion both settings would share a line.
        const std::string added = completion(*last) + std::string(key) + "=" + std::string(value) + nl;
        bytes_.insert(last->end, added);
    } else {
        std::string added;
        // The last line must be ended first, or the separator below would only end it and leave no
        // blank line.
        if (!lines_.empty()) added += completion(lines_.back());
        if (!lines_.empty() && lines_.back().kind != Kind::Blank) added += nl;  // a blank line between sections
        added += "[" + std::string(section) + "]" + nl + std::string(key) + "=" + std::string(value) + nl;
        bytes_ += added;
    }
    // Renews every offset; Line pointers obtained before this call are no longer valid.
    parse();
}

}  // namespace tarvika
