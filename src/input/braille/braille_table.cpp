/*
 * Loads a braille table from a text file and turns the dot pattern of a chord into the text it
 * types. loadbrailletable() fills two fixed arrays, one of prefix signs and one of cells tagged
 * with their section. braillelookup() searches the prefixes first, then the cells, and the caller
 * has to pass the same prefix state on from chord to chord.
 */
#include "input/braille/braille_table.h"

#include "input/textfile/text_file_lines.h"

#include <utility>

namespace tarvika {

namespace {

// A line split at its first "="; without one the whole line is both parts.
std::pair<std::string, std::string> splitEntry(const std::string& line)
{
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) return {line, line};
    return {line.substr(0, equals), line.substr(equals + 1)};
}

enum class SectionKind { Skipped, Prefixes, Characters };

}  // namespace

void loadbrailletable(BrailleTable& table, const std::string& fileName)
{
    // Only the cells are reset here. The prefix signs stay until a [prefixes] header replaces
    // them.
    table.brlcharcount = 0;
    TextFileLines file(fileName);

    SectionKind kind = SectionKind::Skipped;  // lines before the first header are ignored
    std::string section;
    std::string line;
    while (file.next(line)) {
        if (!line.empty() && line.front() == '[') {
            // The length check keeps size() - 2 from wrapping on a lone "[", which gets an empty
            // name and so starts a skipped section.
            const std::string name = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
            // Cells under [characters] belong to the plain section even when a "#" section came
            // before it.
            section.clear();
            if (name == "prefixes") {
                kind = SectionKind::Prefixes;
                table.brlprefixcount = 0;
            } else if (name == "characters") {
                kind = SectionKind::Characters;
            } else if (!name.empty() && name.front() == '#') {
                kind = SectionKind::Characters;
                section = name;
            } else {
                kind = SectionKind::Skipped;
            }
            continue;
        }
        if (kind == SectionKind::Prefixes) {
            if (line.empty() || line.front() != '#') continue;
            if (table.brlprefixcount >= BrailleTable::kPrefixSlots) continue;
            auto [name, pattern] = splitEntry(line);
            table.brlprefixes[table.brlprefixcount++] = {std::move(name), std::move(pattern)};
        } else if (kind == SectionKind::Characters) {
            if (line.empty()) continue;
            // 255 is also the highest value brlcharcount can hold, so this check keeps the count
            // from wrapping as well as the index in range.
            if (table.brlcharcount >= BrailleTable::kCharSlots) continue;
            auto [text, pattern] = splitEntry(line);
            table.brlchars[table.brlcharcount++] = {section, std::move(text), std::move(pattern)};
        }
    }
}

bool typesAnything(const BrailleTable& table)
{
    const auto isChord = [](const std::string& pattern) {
        if (pattern.empty()) return false;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            if (pattern[i] < '1' || pattern[i] > '6') return false;
            // "14" passes, while "41" and "11" fail: braillechord() never builds such patterns, so
            // their cells could not be reached.
            if (i > 0 && pattern[i] <= pattern[i - 1]) return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < table.brlcharcount; ++i) {
        const brlchartype& cell = table.brlchars[i];
        if (cell.section.empty() && !cell.text.empty() && isChord(cell.pattern)) return true;
    }
    return false;
}

std::string braillelookup(const BrailleTable& table, const std::string& pattern, std::string& brailleprefix)
{
    // Later releases of a chord look up the empty pattern; they must never type or switch anything,
    // whatever a damaged table holds.
    if (pattern.empty()) return {};
    // Answered before the table is searched, so no entry can change what the space chord does.
    if (pattern == " ") {
        brailleprefix.clear();
        return " ";
    }
    for (std::size_t i = 0; i < table.brlprefixcount; ++i) {
        if (table.brlprefixes[i].pattern == pattern) {
            // Replaces a prefix already in force; prefixes do not add up.
            brailleprefix = table.brlprefixes[i].name;
            return {};
        }
    }
    for (std::size_t i = 0; i < table.brlcharcount; ++i) {
        const brlchartype& cell = table.brlchars[i];
        if (cell.pattern == pattern && cell.section == brailleprefix) {
            // Reached only on a match, so an unknown cell leaves the capital sign waiting. Other
            // prefixes last until the space chord or another sign.
            if (brailleprefix == kCapitalPrefix) brailleprefix.clear();
            return cell.text;
        }
    }
    return {};
}

}  // namespace tarvika
