#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tarvika {

// The spoken name of one character code.
struct echokeytype {
    std::uint8_t code = 0;
    std::string name;  // Windows-1250; may be empty
};

// The key names of the interface language, filled from slot 0 in file order.
using KeyNameTable = std::array<echokeytype, 256>;

// Reads a key names file of lines code=name. Empty lines are skipped. The code is the decimal
// number before the first "=", kept as its low byte; the name is everything after it, unchanged.
// Line 257 and on wrap round to slot 0.
// Throws IoError when the file cannot be opened or read, and BasicError("'<text>' is not a valid
// integer value") for a code that is no number (the whole line when it has no "="); the entries
// read before either stay.
void loadkeynames(KeyNameTable& keynames, const std::string& fileName);

// The first slot holding `code`, or null when none does.
const echokeytype* findkeyname(const KeyNameTable& keynames, std::uint8_t code);

}  // namespace tarvika
