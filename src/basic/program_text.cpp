/*
 * Turns the bytes of a program file into numbered lines in two steps: programTextToCp1250 settles
 * the encoding, then programLines cuts the text. The encoding is judged from the bytes themselves,
 * since accented Windows-1250 text seldom forms valid UTF-8. A map keyed by line number both sorts
 * the lines and lets a later one replace an earlier.
 */
#include "basic/program_text.h"

#include "text/cp1250.h"

#include <map>

namespace tarvika::basic {

namespace {

bool isValidUtf8(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        if (c < 0x80) {
            extra = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails here, before the loop below could read
        // past it: for a lone C3, 0 + 1 >= 1.
        if (i + extra >= s.size() && extra > 0) return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

std::string programTextToCp1250(const std::string& bytes)
{
    std::string text = bytes;
    const bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
    if (bom) text.erase(0, 3);
    // After a byte order mark the mark alone decides, and the bytes are not checked.
    if (bom || isValidUtf8(text)) return utf8ToCp1250(text);
    return text;
}

std::vector<NumberedLine> programLines(const std::string& cp1250)
{
    std::string text = cp1250.substr(0, cp1250.find('\x1A'));
    // A carriage return parts lines only when the text has no line feed at all; in CRLF text the
    // leftover one is dropped below.
    const char end = text.find('\n') == std::string::npos ? '\r' : '\n';
    std::map<int, std::string> lines;
    std::size_t start = 0;
    int fileLine = 0;
    while (start <= text.size()) {
        std::size_t stop = text.find(end, start);
        if (stop == std::string::npos) stop = text.size();
        std::string line = text.substr(start, stop - start);
        start = stop + 1;
        ++fileLine;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos) continue;
        long number = 0;
        std::size_t digits = 0;
        // Six digits cannot overflow a long. A seventh stays unread and makes the test below
        // throw, so 0000010 is refused although its value is 10.
        while (at < line.size() && line[at] >= '0' && line[at] <= '9' && digits < 6) {
            number = number * 10 + (line[at++] - '0');
            ++digits;
        }
        if (digits == 0 || number > kHighestLineNumber || (at < line.size() && line[at] >= '0' && line[at] <= '9'))
            throw ProgramError(ErrorKind::LineWithoutNumber, fileLine);
        lines[static_cast<int>(number)] = line.substr(at);
    }
    std::vector<NumberedLine> numbered;
    numbered.reserve(lines.size());
    for (auto& [number, body] : lines) numbered.push_back({number, std::move(body)});
    return numbered;
}

}  // namespace tarvika::basic
