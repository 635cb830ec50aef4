#pragma once

#include "host/screen_reader.h"
#include "settings/ini_file.h"

#include <cstdint>

#include <string>

namespace tarvika {

// The stored voice of the engine: name and attribute positions.
struct VoiceSettings {
    std::string person;
    std::int32_t pitch = 0;
    std::int32_t speed = 0;
    std::int32_t volume = 255;
};

// The switches kept under "voice", "sounds" and "keyboard".
struct GeneralSettings {
    bool voiceallowed = false;
    bool tarvikasounds = true;
    std::int32_t sndvolume = 0;
    bool braillekeys = false;
    bool systemVoice = false;
};

// The operations through which the program reads and writes its settings file.
class Settings {
public:
    explicit Settings(std::string path) : file_(std::move(path)) {}

    const IniFile& file() const { return file_; }

    int loadlanguage() const;
    void savelanguage(int languagebase) const;

    // Whether to count on a screen reader; a missing or unknown value is automatic.
    ScreenReaderMode loadScreenReaderMode() const;
    void saveScreenReaderMode(ScreenReaderMode mode) const;

    // With a file: the stored switches over `current`. Without one: voice output is allowed exactly
    // when the engine is available, that one key creates the file and the rest stays as `current`.
    GeneralSettings loadgeneralsettings(const GeneralSettings& current, bool engineAvailable) const;
    // Writes every switch but `systemVoice`, which only the system voice command writes.
    void savegeneralsettings(const GeneralSettings& switches) const;

    VoiceSettings readVoiceSettings() const;
    void writeVoiceSettings(const VoiceSettings& voice) const;
    // Read when the voice dialog is created.
    bool readVoiceAllowed() const;
    void writeUseSystemVoice(bool on) const;

private:
    IniFile file_;
};

}  // namespace tarvika
