/*
 * Turns the text of the script and of two options into values the replay can use: steps with
 * Windows-1250 text, a 32-bit seed and a time of day. parseScript goes line by line and leaves key
 * steps to keyBytes, whose refusal it turns into a ScriptError with the line's number. The two
 * option parsers report bad text by an empty result instead of throwing.
 */
#include "replay_script.h"

#include "text/cp1250.h"

#include <map>

namespace tarvika::replay {

namespace {

// The codes the main window puts into the key buffer for these keys.
const std::map<std::string, int>& namedKeys()
{
    static const std::map<std::string, int> keys = {
        {"Enter", 13}, {"Escape", 27}, {"Backspace", 8}, {"Up", 129},
        {"Down", 130}, {"Left", 132},  {"Right", 136},   {"F2", 113},
    };
    return keys;
}

// A key no prompt reacts to: not a command, a digit or a letter a prompt asks for.
constexpr char kNoCommand = '\0';

int codePoints(const std::string& utf8)
{
    int count = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace

std::string keyBytes(const std::string& utf8)
{
    if (const auto named = namedKeys().find(utf8); named != namedKeys().end())
        return std::string(1, static_cast<char>(named->second));
    if (codePoints(utf8) != 1) throw std::invalid_argument("a key is one character or a key name: " + utf8);
    // Returned before the conversion, because a "?" that comes out of it is taken for malformed
    // input below.
    if (utf8 == "?") return utf8;
    const std::string cp1250 = utf8ToCp1250(utf8);
    // An emoji converts to nothing and a cut two-byte sequence to "?"; both become the key without
    // effect.
    if (cp1250.size() != 1 || cp1250 == "?") return std::string(1, kNoCommand);
    return cp1250;
}

std::vector<Step> parseScript(std::istream& in)
{
    std::vector<Step> steps;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counts empty lines too, so the number in an error matches the line in an editor.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line == "cancel") {
            steps.push_back({Step::Kind::Cancel, {}});
        } else if (line == "break") {
            steps.push_back({Step::Kind::Break, {}});
        } else if (line == "input") {
            steps.push_back({Step::Kind::Input, {}});
        } else if (line.rfind("input ", 0) == 0) {
            steps.push_back({Step::Kind::Input, utf8ToCp1250(line.substr(6))});
        } else if (line.rfind("key ", 0) == 0) {
            try {
                steps.push_back({Step::Kind::Key, keyBytes(line.substr(4))});
            } catch (const std::invalid_argument& error) {
                throw ScriptError(number, error.what());
            }
        } else {
            throw ScriptError(number, "expected key X, input TEXT, cancel or break");
        }
    }
    return steps;
}

std::optional<std::uint32_t> parseSeed(const std::string& text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    std::uint32_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        // Unsigned arithmetic wraps, which gives the value modulo 2^32: 4294967297 becomes 1, and
        // -1 becomes 4294967295 below.
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    }
    return negative ? 0u - value : value;
}

std::optional<LocalTime> parseTime(const std::string& text)
{
    int fields[3] = {0, 0, 0};
    std::size_t i = 0;
    for (int f = 0; f < 3; ++f) {
        if (f > 0) {
            if (i >= text.size() || text[i] != ':') return std::nullopt;
            ++i;
        }
        int digits = 0;
        // Stops at two digits, so in "123:0:0" the 3 stands where a colon must be and the time is
        // refused.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 2) {
            fields[f] = fields[f] * 10 + (text[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0) return std::nullopt;
    }
    if (i != text.size() || fields[0] > 23 || fields[1] > 59 || fields[2] > 59) return std::nullopt;
    return LocalTime{fields[0], fields[1], fields[2]};
}

}  // namespace tarvika::replay
