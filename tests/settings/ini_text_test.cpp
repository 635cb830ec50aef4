/*
 * Tests that one key can be written into a settings text without disturbing the rest. A small
 * table covers files that end in a lone carriage return or with no line ending at all. The
 * property test then builds random files from a fixed set of sections and keys, mixed with
 * comments, broken headers and stray bytes, writes one key, and compares every listed key and the
 * raw bytes before and after.
 */
#include "settings/ini_text.h"
#include "common/ascii.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace tarvika {
namespace {

// Names the random files are made of, so that writes meet them in every spelling.
const std::vector<std::string> kSections = {"voice", "Voice", "VOICE", "sounds", "environment", "keyboard", "x y", ""};
const std::vector<std::string> kKeys = {"voiceallowed", "person", "SAPI5", "sapi5", "pitch",
                                        "language",     "sndvolume", "foo bar baz", "k"};

// Source of random file parts, all drawn from one engine. An added or removed draw shifts all
// later ones, so a failing round number holds only while the generator stays unchanged.
class RandomIni {
public:
    explicit RandomIni(std::uint32_t seed) : rng_(seed) {}

    // Gives 0 to n - 1; n must be at least 1, because n - 1 would wrap for 0.
    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
    template <typename T>
    const T& pick(const std::vector<T>& from) { return from[below(from.size())]; }

    std::string blanks() { return std::string(below(3), below(2) ? ' ' : '\t'); }

    // A value as the program writes it: one line, no blanks at either end, possibly empty.
    std::string value()
    {
        // Includes the signs an ini reader reacts to, such as =, ;, [ and #, so a value holding
        // them must still read back whole.
        static const std::string alphabet = "abcXYZ019-$=;[]# .";
        std::string text;
        for (std::size_t n = below(8); n > 0; --n) text += alphabet[below(alphabet.size())];
        while (!text.empty() && text.back() == ' ') text.pop_back();
        while (!text.empty() && text.front() == ' ') text.erase(0, 1);
        return text;
    }

    std::string strayBytes(std::size_t count, bool lineBreaks)
    {
        std::string bytes;
        while (bytes.size() < count) {
            const char c = static_cast<char>(below(256));
            if (lineBreaks || c != '\n') bytes += c;
        }
        return bytes;
    }

    std::string line()
    {
        // The eight shapes are a full header, an unclosed header, a setting, a key alone, a value
        // with no key, a commented setting, a blank line and noise without line breaks. One full
        // header in four carries a note after its bracket.
        switch (below(8)) {
        case 0: return blanks() + "[" + blanks() + pick(kSections) + blanks() + "]" + (below(4) ? "" : " ; note");
        case 1: return "[" + pick(kSections);
        case 2: return blanks() + pick(kKeys) + blanks() + "=" + blanks() + value() + blanks();
        case 3: return pick(kKeys);
        case 4: return "=" + value();
        case 5: return (below(2) ? "; " : "# ") + pick(kKeys) + "=" + value();
        case 6: return blanks();
        default: return strayBytes(below(20), false);
        }
    }

    std::string file()
    {
        if (below(10) == 0) return strayBytes(below(4097), true);
        std::string text;
        for (std::size_t n = below(15); n > 0; --n) {
            text += line();
            // Of ten draws, 0 to 6 give \n, 7 and 8 give \r\n, and 9 leaves the ending off, but
            // just for the last line (n == 1); elsewhere it falls back to \n so that two lines
            // don't merge.
            const std::size_t ending = below(10);
            text += ending < 7 ? "\n" : ending < 9 ? "\r\n" : (n == 1 ? "" : "\n");
        }
        return text;
    }

private:
    std::mt19937 rng_;
};

using Values = std::map<std::pair<std::string, std::string>, std::optional<std::string>>;

// Missing keys are kept as empty optionals, so a key that appears or vanishes shows up as a
// difference too.
Values allValues(const IniText& text)
{
    Values values;
    for (const auto& section : kSections)
        for (const auto& key : kKeys) values[{section, key}] = text.value(section, key);
    return values;
}

// The text of the line of `bytes` that holds position `at`.
std::string lineAt(const std::string& bytes, std::size_t at)
{
    // Position 0 is handled apart since at - 1 would wrap. With no earlier line break rfind gives
    // npos, and npos + 1 is 0, the start of the text.
    const std::size_t begin = at == 0 ? 0 : bytes.rfind('\n', at - 1) + 1;
    return bytes.substr(begin, bytes.find('\n', at) - begin);
}

bool isSettingLineOf(const std::string& line, const std::string& key)
{
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    std::string name = line.substr(0, equals);
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!name.empty() && blank(name.back())) name.pop_back();
    while (!name.empty() && blank(name.front())) name.erase(0, 1);
    return equalsIgnoringAsciiCase(name, key);
}

// A "\r" that ends the file ends the last line: its value has no "\r", and a write of another key
// completes that ending to "\r\n" instead of moving the "\r" into the value.
TEST(IniText, LoneCarriageReturnAtTheEndEndsTheLine)
{
    const struct {
        const char* file;
        const char* section;
        const char* key;
        const char* written;
    } cases[] = {
        {"[keyboard]\r\nbraillekeys=1\r", "voice", "sapi5", "[keyboard]\r\nbraillekeys=1\r\n\r\n[voice]\r\nsapi5=1\r\n"},
        {"[keyboard]\r\nbraillekeys=1\r", "keyboard", "other", "[keyboard]\r\nbraillekeys=1\r\nother=1\r\n"},
        {"[keyboard]\r\nbraillekeys=1\r", "keyboard", "braillekeys", "[keyboard]\r\nbraillekeys=1\r"},
        {"[keyboard]\r", "keyboard", "braillekeys", "[keyboard]\r\nbraillekeys=1\r\n"},
        {"[keyboard]\nbraillekeys=1", "voice", "sapi5", "[keyboard]\nbraillekeys=1\n\n[voice]\nsapi5=1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.file)) + " + " + c.key);
        IniText text(c.file);
        EXPECT_EQ(text.value("keyboard", "braillekeys").value_or("1"), "1");
        text.setValue(c.section, c.key, "1");
        EXPECT_EQ(text.bytes(), c.written);
        EXPECT_EQ(text.value("keyboard", "braillekeys"), "1");
        EXPECT_EQ(text.value(c.section, c.key), "1");
    }
}

// Writing one key into any file changes that key only: every other key reads back as before, and
// the bytes differ in one place, which is the key's old value or whole new lines.
TEST(IniTextProperty, AWriteChangesOneKeyAndNoOtherByte)
{
    RandomIni random(20240611);
    for (int round = 0; round < 3000; ++round) {
        const std::string original = random.file();
        const IniText before(original);
        const std::string section = random.pick(kSections);
        const std::string key = random.pick(kKeys);
        const std::string value = random.value();
        SCOPED_TRACE(::testing::Message() << "round " << round << ": [" << section << "] " << key << "=" << value
                                          << " into " << ::testing::PrintToString(original));

        IniText after = before;
        after.setValue(section, key, value);
        const std::string& written = after.bytes();

        ASSERT_EQ(after.value(section, key), value);
        // Parsing the written bytes afresh shows that the result holds in the file and not merely
        // in the object's own state.
        ASSERT_EQ(IniText(written).value(section, key), value);
        const Values was = allValues(before);
        const Values now = allValues(after);
        for (const auto& [name, old] : was) {
            // The written key is skipped in every spelling: a write to [VOICE] sapi5 also shows
            // under voice and SAPI5.
            if (equalsIgnoringAsciiCase(name.first, section) && equalsIgnoringAsciiCase(name.second, key)) continue;
            ASSERT_EQ(now.at(name), old) << "[" << name.first << "] " << name.second;
        }

        std::size_t prefix = 0;
        while (prefix < original.size() && prefix < written.size() && original[prefix] == written[prefix]) ++prefix;
        std::size_t suffix = 0;
        // The prefix is taken off both lengths so the two runs can't overlap: from k=1 to k=11,
        // with no line break after, the prefix is 3 and the suffix stays 0, leaving nothing
        // removed.
        while (suffix < original.size() - prefix && suffix < written.size() - prefix &&
               original[original.size() - 1 - suffix] == written[written.size() - 1 - suffix])
            ++suffix;
        const std::string removed = original.substr(prefix, original.size() - prefix - suffix);
        // Nothing removed means a pure insertion. Otherwise the replaced bytes must lie within one
        // line, and that line must set the written key.
        if (!removed.empty()) {
            ASSERT_EQ(removed.find('\n'), std::string::npos) << "more than one line changed";
            ASSERT_TRUE(isSettingLineOf(lineAt(original, prefix), key)) << "a line of another key changed";
        }

        IniText again = after;
        again.setValue(section, key, value);
        ASSERT_EQ(again.bytes(), written) << "the same write changed the file again";
    }
}

}  // namespace
}  // namespace tarvika
