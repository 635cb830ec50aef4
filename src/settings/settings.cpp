/*
 * Maps the program's settings to sections and keys of one INI file and supplies the value to use
 * when a key is missing. Each call goes straight to file_; Settings holds no values of its own, so
 * callers keep what they load. A setting's load and save must name the same section and key.
 */
#include "settings/settings.h"

namespace tarvika {

namespace {

// By IniText's matching, which ignores ASCII case, kVoiceLower and kVoice name the same section.
constexpr const char* kEnvironment = "environment";
constexpr const char* kVoiceLower = "voice";
constexpr const char* kVoice = "Voice";
constexpr const char* kSounds = "sounds";
constexpr const char* kKeyboard = "keyboard";

}  // namespace

int Settings::loadlanguage() const
{
    return file_.readInteger(kEnvironment, "language", 1000);
}

void Settings::savelanguage(int languagebase) const
{
    file_.writeInteger(kEnvironment, "language", languagebase);
}

ScreenReaderMode Settings::loadScreenReaderMode() const
{
    return screenReaderModeFrom(file_.readInteger(kEnvironment, "screenreader", 0));
}

void Settings::saveScreenReaderMode(ScreenReaderMode mode) const
{
    // The enumerator's number is what the file stores, so renumbering ScreenReaderMode would
    // change the meaning of existing files.
    file_.writeInteger(kEnvironment, "screenreader", static_cast<int>(mode));
}

GeneralSettings Settings::loadgeneralsettings(const GeneralSettings& current, bool engineAvailable) const
{
    GeneralSettings loaded = current;
    // This test must come before the write below, which creates the file. From then on the stored
    // switch decides and engineAvailable is no longer consulted.
    if (!file_.exists()) {
        loaded.voiceallowed = engineAvailable;
        file_.writeBool(kVoiceLower, "voiceallowed", loaded.voiceallowed);
        return loaded;
    }
    // These reads replace all five fields, so a key missing from an existing file yields the
    // default given here, not the value in `current`.
    loaded.voiceallowed = file_.readBool(kVoiceLower, "voiceallowed", true);
    loaded.tarvikasounds = file_.readBool(kSounds, "tarvikasounds", true);
    loaded.sndvolume = file_.readInteger(kSounds, "sndvolume", 0);
    loaded.braillekeys = file_.readBool(kKeyboard, "braillekeys", false);
    loaded.systemVoice = file_.readBool(kVoice, "sapi5", false);
    return loaded;
}

void Settings::savegeneralsettings(const GeneralSettings& switches) const
{
    file_.writeBool(kVoiceLower, "voiceallowed", switches.voiceallowed);
    file_.writeBool(kSounds, "tarvikasounds", switches.tarvikasounds);
    file_.writeInteger(kSounds, "sndvolume", switches.sndvolume);
    file_.writeBool(kKeyboard, "braillekeys", switches.braillekeys);
}

// The defaults repeat the initializers of VoiceSettings; keep the two in step. Numbers are
// returned as read, with no range check here.
VoiceSettings Settings::readVoiceSettings() const
{
    VoiceSettings voice;
    voice.person = file_.readText(kVoice, "person", "");
    voice.pitch = file_.readInteger(kVoice, "pitch", 0);
    voice.speed = file_.readInteger(kVoice, "speed", 0);
    voice.volume = file_.readInteger(kVoice, "volume", 255);
    return voice;
}

void Settings::writeVoiceSettings(const VoiceSettings& voice) const
{
    file_.writeText(kVoice, "person", voice.person);
    file_.writeInteger(kVoice, "pitch", voice.pitch);
    file_.writeInteger(kVoice, "speed", voice.speed);
    file_.writeInteger(kVoice, "volume", voice.volume);
}

// Shares its key and default with loadgeneralsettings, but neither looks at the engine nor writes
// the key.
bool Settings::readVoiceAllowed() const
{
    return file_.readBool(kVoiceLower, "voiceallowed", true);
}

void Settings::writeUseSystemVoice(bool on) const
{
    // The same key as "sapi5" in loadgeneralsettings when names match without regard to case.
    file_.writeBool(kVoice, "SAPI5", on);
}

}  // namespace tarvika
