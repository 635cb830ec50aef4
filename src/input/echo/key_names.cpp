/*
 * Fills the key name table from a text file and finds names in it by linear search. Slots the file
 * does not reach keep what they held, and of two slots with the same code the lower one wins.
 */
#include "input/echo/key_names.h"

#include "input/textfile/text_file_lines.h"
#include "runtime/basic_error.h"
#include "runtime/io_error.h"

#include <charconv>
#include <optional>

namespace tarvika {

namespace {

// A decimal integer of 32 bits with an optional sign, nothing around it.
std::optional<std::int32_t> parseCode(const std::string& text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes a minus but no plus, so the plus is skipped here and "+-5" refused.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-') return std::nullopt;
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

}  // namespace

void loadkeynames(KeyNameTable& keynames, const std::string& fileName)
{
    TextFileLines file(fileName);
    std::size_t slot = 0;
    std::string line;
    while (file.next(line)) {
        if (line.empty()) continue;
        const std::size_t equals = line.find('=');
        const std::string codeText = equals == std::string::npos ? line : line.substr(0, equals);
        // Even a bare number such as "65" fails without an "=".
        const std::optional<std::int32_t> code = equals == std::string::npos ? std::nullopt : parseCode(codeText);
        if (!code) throw LocalizedBasicError({MessageId::NotAnInteger, {codeText}});
        // The cast keeps the low byte: 321 becomes 65 and -1 becomes 255.
        keynames[slot] = {static_cast<std::uint8_t>(*code), line.substr(equals + 1)};
        slot = (slot + 1) % keynames.size();
    }
}

const echokeytype* findkeyname(const KeyNameTable& keynames, std::uint8_t code)
{
    for (const echokeytype& slot : keynames) {
        if (slot.code == code) return &slot;
    }
    return nullptr;
}

}  // namespace tarvika
