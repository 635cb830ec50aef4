/*
 * Implements a command-line tool that builds, lists, unpacks and edits sound bank files. The entry
 * point hands the arguments to run, which checks their number and picks the command; failures
 * travel up as exceptions and become a message and an exit code in one place. Banks are read
 * through loadBank and written through writeBank, which refuses a bank that the loader would
 * reject. An edit loads the whole bank into memory, changes it there and writes the whole bank
 * back.
 */
#include "soundbank/commands.h"

#include "common/ascii.h"
#include "common/file_error.h"
#include "sound/bank/bank_error.h"
#include "sound/bank/riff_wave.h"
#include "sound/bank/sound_bank_file.h"
#include "soundbank/default_bank.h"
#include "soundbank/file_bytes.h"
#include "soundbank/printable_name.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace tarvika {

namespace {

constexpr char kUsage[] =
    "usage: tarvika-soundbank default OUT\n"
    "       tarvika-soundbank list BANK\n"
    "       tarvika-soundbank extract BANK NAME OUT.wav\n"
    "       tarvika-soundbank put BANK NAME IN.wav [--looped | --once] [--max N]\n"
    "put replaces the item NAME (letter case ignored) or adds it, and creates BANK if it is missing;\n"
    "a new item plays once with no limit of copies unless told otherwise, a replaced one keeps its settings.\n";

// Kept apart from other runtime errors so that a wrong command line also prints the usage text and
// gets its own exit code.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An empty field means the option was not given, which lets put leave that setting of the item as
// it is.
struct PutOptions {
    std::optional<bool> looped;
    std::optional<std::int32_t> maxPlayingCount;
};

// Returns the first match, or end() when no name fits. The iterator points into the caller's
// vector, so put can change the item in place, but adding items may invalidate it.
std::vector<WaveItem>::iterator findItem(std::vector<WaveItem>& bank, const std::string& name)
{
    return std::find_if(bank.begin(), bank.end(),
                        [&name](const WaveItem& item) { return equalsIgnoringAsciiCase(item.name, name); });
}

std::int32_t parseCount(const std::string& text)
{
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so "12x" is caught by the end check;
    // empty text and values too big for 32 bits set the error. "-1" parses well and needs the sign
    // check.
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        throw UsageError("--max needs a whole number from 0 to " +
                         std::to_string(std::numeric_limits<std::int32_t>::max()));
    return value;
}

PutOptions parsePutOptions(const std::vector<std::string>& args, std::size_t first)
{
    PutOptions options;
    // Options are taken in order and a later one wins: "--looped --once" leaves looped false.
    for (std::size_t i = first; i < args.size(); ++i) {
        if (args[i] == "--looped") {
            options.looped = true;
        } else if (args[i] == "--once") {
            options.looped = false;
        } else if (args[i] == "--max") {
            // Steps on to the option's value, which the loop's own increment then passes. With
            // "--max" as the last argument the index reaches the size, and reading there would be
            // out of range.
            if (++i == args.size()) throw UsageError("--max needs a number");
            options.maxPlayingCount = parseCount(args[i]);
        } else {
            throw UsageError("unknown option " + args[i]);
        }
    }
    return options;
}

void expectArgs(const std::vector<std::string>& args, std::size_t count)
{
    // The count includes the command itself, hence the minus one in the message: list expects 2
    // entries and is said to take 1. The arguments must not be empty, which run checks beforehand.
    if (args.size() != count) throw UsageError(args[0] + " takes " + std::to_string(count - 1) + " arguments");
}

std::string formatOf(const RiffWave& wave)
{
    return std::to_string(wave.bitsPerSample) + "-bit " + (wave.channels == 1 ? "mono" : "stereo");
}

// The bank at `path`; an item without a playable wave is reported with the bank's name.
std::vector<WaveItem> loadBank(const std::string& path)
{
    try {
        return loadSoundBankFile(path);
    } catch (const WaveInvalid& invalid) {
        throw std::runtime_error(path + ": " + invalid.what());
    }
}

[[noreturn]] void refuseTooLarge(const std::string& path)
{
    // The shift by 20 turns bytes into whole MiB.
    throw std::runtime_error(path + " was not written: the bank would be larger than the " +
                             std::to_string(kMaxSoundBankSize >> 20) + " MiB the program can load");
}

// Writes the bank only when the program's loader would take it.
void writeBank(const std::string& path, const std::vector<WaveItem>& bank)
{
    // The waves alone tell most oversized banks before a byte of the file is built.
    std::size_t waves = 0;
    for (const WaveItem& item : bank) waves += item.wave.size();
    if (waves > kMaxSoundBankSize) refuseTooLarge(path);

    const std::vector<std::uint8_t> bytes = writeSoundBank(bank);
    // The finished file also holds more than the waves, so a bank that passed the first check can
    // still be too large here.
    if (bytes.size() > kMaxSoundBankSize) refuseTooLarge(path);
    try {
        // The result is dropped; the call is made only for the exceptions it throws. It must come
        // before the write, so that a refused bank leaves the file at the path untouched.
        readSoundBank(bytes, path);
    } catch (const std::exception& refused) {
        throw std::runtime_error(path + " was not written: the program could not load it: " + refused.what());
    }
    writeFileBytes(path, bytes);
}

// The whole listing is made before anything is printed, so a failure prints nothing but its message.
void list(const std::string& path, std::ostream& terminal)
{
    const std::vector<WaveItem> bank = loadBank(path);
    std::ostringstream out;
    out << std::left << std::setw(12) << "name" << std::setw(8) << "looped" << std::right << std::setw(5) << "max"
        << "  " << std::left << std::setw(13) << "format" << std::right << std::setw(10) << "rate" << std::setw(11)
        << "length" << '\n';
    for (const WaveItem& item : bank) {
        // The widths add up to those of the heading: the rate takes 7 places plus " Hz" for 10,
        // the length 8 plus " ms" for 11.
        const RiffWave wave = parseRiffWave(item.wave);
        // A space after the name also when it is longer than its column.
        out << std::left << std::setw(11) << printableName(item.name) << ' ' << std::setw(8)
            << (item.looped ? "yes" : "no") << std::right << std::setw(5) << item.maxPlayingCount << "  " << std::left << std::setw(13) << formatOf(wave)
            << std::right << std::setw(7) << wave.sampleRate << " Hz" << std::setw(8) << std::fixed
            << std::setprecision(1) << wave.durationMs() << " ms\n";
    }
    terminal << out.str();
}

void extract(const std::string& path, const std::string& name, const std::string& target)
{
    std::vector<WaveItem> bank = loadBank(path);
    const auto item = findItem(bank, name);
    if (item == bank.end()) throw std::runtime_error(path + " holds no item named " + name);
    // The stored wave is written byte for byte, without conversion.
    writeFileBytes(target, item->wave);
}

void put(const std::string& path, const std::string& name, const std::string& source, const PutOptions& options)
{
    if (name.empty()) throw UsageError("the item name is empty");
    // No wave larger than a whole bank can be put into one.
    std::vector<std::uint8_t> wave = readFileBytes(source, kMaxSoundBankSize);
    // The wave is parsed only to prove it is valid, before the bank is even opened, so a bad
    // source is reported under its own name.
    try {
        parseRiffWave(wave);
    } catch (const WaveInvalid& invalid) {
        throw std::runtime_error(source + ": " + invalid.what());
    }
    std::vector<WaveItem> bank;
    try {
        bank = loadBank(path);
    } catch (const FileError& missing) {
        // A missing bank means starting from an empty one. Any other failure must go on, or an
        // existing but unreadable bank would be replaced by one holding just the new item.
        if (missing.error() != ENOENT) throw;
    }

    auto item = findItem(bank, name);
    // insert returns a fresh iterator, needed because growing the vector may move its items.
    if (item == bank.end()) item = bank.insert(bank.end(), WaveItem{});
    // Set for a replaced item too, so the letter case given now wins: putting "BEEP" over "beep"
    // renames it.
    item->name = name;
    item->wave = std::move(wave);
    // Tests whether the option was given, not its value, so "--once" does switch looping off.
    if (options.looped) item->looped = *options.looped;
    if (options.maxPlayingCount) item->maxPlayingCount = *options.maxPlayingCount;
    writeBank(path, bank);
}

int run(const std::vector<std::string>& args, std::ostream& out)
{
    if (args.empty()) throw UsageError("no command given");
    const std::string& command = args[0];
    if (command == "default") {
        expectArgs(args, 2);
        writeBank(args[1], defaultSoundBank());
    } else if (command == "list") {
        expectArgs(args, 2);
        list(args[1], out);
    } else if (command == "extract") {
        expectArgs(args, 4);
        extract(args[1], args[2], args[3]);
    } else if (command == "put") {
        if (args.size() < 4) throw UsageError("put takes BANK NAME IN.wav");
        // The options are parsed before put starts, so a mistake in them is reported before any
        // file is touched.
        put(args[1], args[2], args[3], parsePutOptions(args, 4));
    } else if (command == "help" || command == "--help") {
        out << kUsage;
    } else {
        throw UsageError("unknown command " + command);
    }
    return kExitOk;
}

}  // namespace

// No standard exception leaves this function. The handlers run from special to general: UsageError
// is itself a std::exception and would lose its usage text and exit code if the last handler came
// first.
int runSoundBankTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    try {
        return run(args, out);
    } catch (const UsageError& e) {
        err << "tarvika-soundbank: " << e.what() << '\n' << kUsage;
        return kExitUsage;
    } catch (const FileError& e) {
        // what() is Windows-1250 for the program's error box; the terminal gets the UTF-8 form.
        err << "tarvika-soundbank: " << fileErrorMessageUtf8(e.error(), e.path()) << '\n';
        return kExitFailed;
    } catch (const std::exception& e) {
        err << "tarvika-soundbank: " << e.what() << '\n';
        return kExitFailed;
    }
}

}  // namespace tarvika
