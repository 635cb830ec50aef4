#pragma once

#include "host/host.h"

#include <cstdint>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvika::replay {

// One line of a replay script.
struct Step {
    enum class Kind { Key, Input, Cancel, Break };
    Kind kind = Kind::Key;
    // Key: the bytes the key puts into the key buffer. Input: the typed line. Both Windows-1250.
    std::string text;
};

class ScriptError : public std::runtime_error {
public:
    ScriptError(int line, const std::string& message)
        : std::runtime_error("line " + std::to_string(line) + ": " + message)
    {
    }
};

// Lines "key X" (one character or Enter, Escape, Backspace, Up, Down, Left, Right, F2),
// "input TEXT", "input", "cancel" and "break" (the user stops a program of their own), in UTF-8.
// Empty lines are skipped. Throws ScriptError.
std::vector<Step> parseScript(std::istream& in);

// What a key step puts into the key buffer; throws std::invalid_argument for anything but one
// character or a known key name. A character that Windows-1250 lacks becomes a key that no prompt
// takes as a command.
std::string keyBytes(const std::string& utf8);

// --seed: a decimal integer of any length, taken modulo 2^32.
std::optional<std::uint32_t> parseSeed(const std::string& text);
// --time: H:M:S with one or two digits a field.
std::optional<LocalTime> parseTime(const std::string& text);

}  // namespace tarvika::replay
