// The settings file: over any file, one write of a setting as the program writes it changes that
// one line or adds lines in one place, keeps every other byte, and reads back; every key reads
// without harm.
#include "memory_file.h"
#include "settings/ini_file.h"
#include "settings/ini_text.h"
#include "settings/settings.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace tarvika;

namespace {

struct Key {
    const char* section;
    const char* name;
};

// Every key the program writes, under the spellings it uses and some a hand may have written.
constexpr Key kKeys[] = {
    {"environment", "language"}, {"voice", "voiceallowed"}, {"sounds", "tarvikasounds"}, {"sounds", "sndvolume"},
    {"keyboard", "braillekeys"}, {"Voice", "SAPI5"},         {"Voice", "person"},         {"Voice", "pitch"},
    {"Voice", "speed"},          {"VOICE", "Volume"},        {"Environment", "LANGUAGE"},
};
constexpr const char* kVoices[] = {"", "Jakub", "Slovak (sk)", "cs+klatt", "a=b;c"};

std::string valueFrom(FuzzedDataProvider& input)
{
    if (input.ConsumeBool()) return kVoices[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kVoices) - 1)];
    return std::to_string(input.ConsumeIntegral<std::int32_t>());
}

// True when `after` is `before` with one run of bytes replaced inside one line (no line break on
// either side) or with bytes put in at one place.
bool oneLineOrOnePlaceChanged(const std::string& before, const std::string& after)
{
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const std::string removed = before.substr(prefix, before.size() - prefix - suffix);
    const std::string added = after.substr(prefix, after.size() - prefix - suffix);
    if (removed.empty()) return true;
    return removed.find('\n') == std::string::npos && added.find('\n') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The choices come from the end of the input, so a settings file as a seed stays a file.
    FuzzedDataProvider input(data, size);
    const Key key = kKeys[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kKeys) - 1)];
    const std::string value = valueFrom(input);
    const std::string before = input.ConsumeRemainingBytesAsString();

    IniText text(before);
    text.setValue(key.section, key.name, value);
    fuzz::require(oneLineOrOnePlaceChanged(before, text.bytes()));
    fuzz::require(text.value(key.section, key.name) == value);
    fuzz::require(IniText(text.bytes()).bytes() == text.bytes());

    // The program's own reads of the file as it was.
    const fuzz::MemoryFile file(reinterpret_cast<const std::uint8_t*>(before.data()), before.size());
    const Settings settings(file.path());
    settings.loadlanguage();
    settings.loadgeneralsettings({}, true);
    settings.readVoiceSettings();
    settings.readVoiceAllowed();
    return 0;
}
