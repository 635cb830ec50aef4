#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tarvika {

// A prefix sign: a cell that types nothing but changes the meaning of the cells after it.
struct brlpreftype {
    std::string name;     // with its leading "#", for example "#cap"
    std::string pattern;  // the raised dots in ascending order, for example "46"
};

// A cell that types text, in the plain section (empty) or in a prefix's section.
struct brlchartype {
    std::string section;
    std::string text;     // Windows-1250, one or more characters
    std::string pattern;
};

// The braille table read from the .ebt file.
struct BrailleTable {
    static constexpr std::size_t kPrefixSlots = 10;
    static constexpr std::size_t kCharSlots = 255;

    std::array<brlpreftype, kPrefixSlots> brlprefixes;
    std::uint8_t brlprefixcount = 0;
    std::array<brlchartype, kCharSlots> brlchars;
    std::uint8_t brlcharcount = 0;
};

// The capital sign's name: it acts on the one cell after it.
inline constexpr const char* kCapitalPrefix = "#cap";

// Reads the table file. Headers are lines that begin with "["; the name lies between the first
// and the last character. [prefixes] replaces the prefix signs (its "#" lines count); [characters]
// and sections named "#..." add cells (every non-empty line); other sections are skipped. Each
// entry is split at the first "=" with nothing trimmed; a line without "=" is both text and
// pattern. Entries beyond the 10th prefix or the 255th cell are ignored.
// Throws IoError when the file cannot be opened or read; what was read before stays.
void loadbrailletable(BrailleTable& table, const std::string& fileName);

// True when some cell of the plain section can be typed: its pattern is a chord of the six keys
// (dots 1 to 6, ascending, each once) and it types text. A table without one types nothing at all.
bool typesAnything(const BrailleTable& table);

// The text the cell `pattern` types under the prefix state `brailleprefix`, which it updates:
// the space chord types " " and ends any prefix; a prefix sign's cell types nothing and puts the
// sign in force; otherwise the first cell of the prefix's section with that pattern, after which the
// capital sign is no longer in force. An unknown or empty pattern types nothing and changes nothing.
std::string braillelookup(const BrailleTable& table, const std::string& pattern, std::string& brailleprefix);

}  // namespace tarvika
