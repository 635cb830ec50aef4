// czech.ebt: any file is read or refused with an input/output error, and every cell, under every
// prefix it reaches, is looked up without harm.
#include "input/braille/braille_table.h"
#include "memory_file.h"
#include "runtime/io_error.h"

#include <string>
#include <vector>

using namespace tarvika;

namespace {

// The space chord and the 63 cells, their dots in ascending order.
std::vector<std::string> everyPattern()
{
    std::vector<std::string> patterns{" "};
    for (int dots = 1; dots < 64; ++dots) {
        std::string pattern;
        for (int dot = 0; dot < 6; ++dot)
            if (dots & (1 << dot)) pattern += static_cast<char>('1' + dot);
        patterns.push_back(pattern);
    }
    return patterns;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<std::string> patterns = everyPattern();
    const fuzz::MemoryFile file(data, size);
    BrailleTable table;
    try {
        loadbrailletable(table, file.path());
    } catch (const IoError&) {
        return 0;
    }
    fuzz::require(table.brlprefixcount <= BrailleTable::kPrefixSlots);
    fuzz::require(table.brlcharcount <= BrailleTable::kCharSlots);
    for (std::size_t i = 0; i < table.brlprefixcount; ++i) {
        std::string prefix;
        braillelookup(table, table.brlprefixes[i].pattern, prefix);
        for (const std::string& pattern : patterns) {
            std::string state = prefix;
            braillelookup(table, pattern, state);
        }
    }
    std::string prefix;
    for (const std::string& pattern : patterns) braillelookup(table, pattern, prefix);
    return 0;
}
