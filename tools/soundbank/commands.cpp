#include "soundbank/commands.h"

#include "sound/bank/riff_wave.h"
#include "sound/bank/sound_bank_file.h"
#include "soundbank/default_bank.h"
#include "soundbank/file_bytes.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <strings.h>

namespace tarvika {

namespace {

constexpr char kUsage[] =
    "usage: tarvika-soundbank default OUT\n"
    "       tarvika-soundbank list BANK\n"
    "       tarvika-soundbank extract BANK NAME OUT.wav\n"
    "       tarvika-soundbank put BANK NAME IN.wav [--looped | --once] [--max N]\n"
    "put replaces the item NAME (letter case ignored) or adds it, and creates BANK if it is missing;\n"
    "a new item plays once with no limit of copies unless told otherwise, a replaced one keeps its settings.\n";

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PutOptions {
    std::optional<bool> looped;
    std::optional<std::int32_t> maxPlayingCount;
};

std::vector<WaveItem>::iterator findItem(std::vector<WaveItem>& bank, const std::string& name)
{
    return std::find_if(bank.begin(), bank.end(), [&name](const WaveItem& item) {
        return item.name.size() == name.size() && ::strncasecmp(item.name.c_str(), name.c_str(), name.size()) == 0;
    });
}

std::int32_t parseCount(const std::string& text)
{
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        throw UsageError("--max needs a whole number from 0 to " +
                         std::to_string(std::numeric_limits<std::int32_t>::max()));
    return value;
}

PutOptions parsePutOptions(const std::vector<std::string>& args, std::size_t first)
{
    PutOptions options;
    for (std::size_t i = first; i < args.size(); ++i) {
        if (args[i] == "--looped") {
            options.looped = true;
        } else if (args[i] == "--once") {
            options.looped = false;
        } else if (args[i] == "--max") {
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
    if (args.size() != count) throw UsageError(args[0] + " takes " + std::to_string(count - 1) + " arguments");
}

std::string formatOf(const RiffWave& wave)
{
    return std::to_string(wave.bitsPerSample) + "-bit " + (wave.channels == 1 ? "mono" : "stereo");
}

void list(const std::string& path, std::ostream& out)
{
    out << std::left << std::setw(12) << "name" << std::setw(8) << "looped" << std::right << std::setw(5) << "max"
        << "  " << std::left << std::setw(13) << "format" << std::right << std::setw(10) << "rate" << std::setw(11)
        << "length" << '\n';
    for (const WaveItem& item : loadSoundBankFile(path)) {
        const RiffWave wave = parseRiffWave(item.wave);
        out << std::left << std::setw(12) << item.name << std::setw(8) << (item.looped ? "yes" : "no") << std::right
            << std::setw(5) << item.maxPlayingCount << "  " << std::left << std::setw(13) << formatOf(wave)
            << std::right << std::setw(7) << wave.sampleRate << " Hz" << std::setw(8) << std::fixed
            << std::setprecision(1) << wave.durationMs() << " ms\n";
    }
}

void extract(const std::string& path, const std::string& name, const std::string& target)
{
    std::vector<WaveItem> bank = loadSoundBankFile(path);
    const auto item = findItem(bank, name);
    if (item == bank.end()) throw std::runtime_error(path + " holds no item named " + name);
    writeFileBytes(target, item->wave);
}

void put(const std::string& path, const std::string& name, const std::string& source, const PutOptions& options)
{
    if (name.empty()) throw UsageError("the item name is empty");
    std::vector<std::uint8_t> wave = readFileBytes(source);
    try {
        parseRiffWave(wave);
    } catch (const std::exception& e) {
        throw std::runtime_error(source + ": " + e.what());
    }
    std::vector<WaveItem> bank;
    if (std::filesystem::exists(path)) bank = loadSoundBankFile(path);

    auto item = findItem(bank, name);
    if (item == bank.end()) item = bank.insert(bank.end(), WaveItem{});
    item->name = name;
    item->wave = std::move(wave);
    if (options.looped) item->looped = *options.looped;
    if (options.maxPlayingCount) item->maxPlayingCount = *options.maxPlayingCount;
    writeFileBytes(path, writeSoundBank(bank));
}

int run(const std::vector<std::string>& args, std::ostream& out)
{
    if (args.empty()) throw UsageError("no command given");
    const std::string& command = args[0];
    if (command == "default") {
        expectArgs(args, 2);
        writeFileBytes(args[1], writeSoundBank(defaultSoundBank()));
    } else if (command == "list") {
        expectArgs(args, 2);
        list(args[1], out);
    } else if (command == "extract") {
        expectArgs(args, 4);
        extract(args[1], args[2], args[3]);
    } else if (command == "put") {
        if (args.size() < 4) throw UsageError("put takes BANK NAME IN.wav");
        put(args[1], args[2], args[3], parsePutOptions(args, 4));
    } else if (command == "help" || command == "--help") {
        out << kUsage;
    } else {
        throw UsageError("unknown command " + command);
    }
    return kExitOk;
}

}  // namespace

int runSoundBankTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    try {
        return run(args, out);
    } catch (const UsageError& e) {
        err << "tarvika-soundbank: " << e.what() << '\n' << kUsage;
        return kExitUsage;
    } catch (const std::exception& e) {
        err << "tarvika-soundbank: " << e.what() << '\n';
        return kExitFailed;
    }
}

}  // namespace tarvika
