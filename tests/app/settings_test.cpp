/*
 * Checks how settings are parsed, read with defaults and written back to an ini file. Each fixture
 * test gets its own temporary folder and mostly puts raw text in the file, then reads it through
 * Settings; the write tests go the other way and look at the raw text or load it again. Saving is
 * expected to change only the keys concerned and to leave the old file intact when it fails.
 */
#include "app/settings/settings.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tarvika {
namespace {

namespace fs = std::filesystem;

TEST(SettingInteger, DecimalAndHexadecimalForms)
{
    // Hexadecimal digits may fill all 32 bits, so $FFFFFFFF reads as -1, while decimal 2147483648,
    // one above the largest value, is refused. A sign goes before the prefix: -$10 is -16. The
    // whole text must be a number, so a trailing space or a bare 0x gives no value.
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"2000", 2000},    {"0x7D0", 2000},   {"0X7d0", 2000},     {"$BB8", 3000},       {"-12", -12},
        {"+5", 5},         {"-$10", -16},     {"$FFFFFFFF", -1},   {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},           {"2147483648", std::nullopt},            {"yes", std::nullopt},
        {"", std::nullopt}, {"12 ", std::nullopt}, {"0x", std::nullopt}, {"$123456789", std::nullopt},
        {"1.5", std::nullopt}, {"$G", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseSettingInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(SettingsPath, ReplacesTheExtension)
{
    EXPECT_EQ(settingsPathFor("/opt/app/tarvika"), "/opt/app/tarvika.ini");
    EXPECT_EQ(settingsPathFor("/opt/app/basic.exe"), "/opt/app/basic.ini");
    // A dot in a folder name is not taken for the start of an extension.
    EXPECT_EQ(settingsPathFor("/opt/a.b/tarvika"), "/opt/a.b/tarvika.ini");
}

struct SettingsFile : ::testing::Test {
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // Settings reads it.
    void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string content() const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The present values go in and the result replaces them, so a test can set fields beforehand
    // and see which ones loading overwrites.
    void load() { general = settings.loadgeneralsettings(general, true); }

    // Must stay ahead of folder, path and settings, which are built from it in this order.
    test::TempFolder temp;
    const fs::path& folder = temp.path();
    std::string path = temp.file("tarvika.ini");
    Settings settings{path};
    GeneralSettings general;
    SpeechState speech;
    SoundState sound;
    InputState input;
};

TEST_F(SettingsFile, HeldOutFileReadsWithItsRules)
{
    // Section and key names are spelled in other cases than Settings writes them, and are still
    // found. The comment line and the line without "=" must not disturb the reading.
    write("; settings of a user\n"
          "[ENVIRONMENT]\n"
          "Language=0x7D0\n"
          "[VOICE]\n"
          "VoiceAllowed=2\n"
          "Sapi5=1\n"
          "person=Jakub\n"
          "pitch=$10\n"
          "speed=fast\n"
          "[Sounds]\n"
          "TarvikaSounds=0\n"
          "sndvolume=-2500\n"
          "[keyboard]\n"
          "braillekeys=yes\n"
          "[other]\n"
          "unknown line\n");
    EXPECT_EQ(settings.loadlanguage(), 2000);
    load();
    // A value of 2 counts as true.
    EXPECT_TRUE(general.voiceallowed);
    EXPECT_FALSE(general.tarvikasounds);
    EXPECT_EQ(general.sndvolume, -2500);
    EXPECT_FALSE(general.braillekeys) << "a non-number reads as the default";
    EXPECT_TRUE(general.sapi5);

    const VoiceSettings voice = settings.readVoiceSettings();
    EXPECT_EQ(voice.person, "Jakub");
    EXPECT_EQ(voice.pitch, 16);
    // "fast" is not a number and gives 0; the volume is missing and gives 255.
    EXPECT_EQ(voice.speed, 0);
    EXPECT_EQ(voice.volume, 255);
}

TEST_F(SettingsFile, MissingKeysAndNonNumbersGiveDefaults)
{
    write("[voice]\nvoiceallowed=yes\n[environment]\nlanguage=$BB8\n");
    // Set to the opposite of the expected defaults, so the checks fail if load leaves the fields
    // untouched.
    general.voiceallowed = false;
    general.tarvikasounds = false;
    general.sndvolume = -1;
    load();
    EXPECT_TRUE(general.voiceallowed);
    EXPECT_TRUE(general.tarvikasounds);
    EXPECT_EQ(general.sndvolume, 0);
    EXPECT_FALSE(general.sapi5);
    EXPECT_EQ(settings.loadlanguage(), 3000);
}

TEST_F(SettingsFile, FirstStartWritesOnlyVoiceAllowed)
{
    general.sndvolume = -7;
    // With false as the second argument the file is created with voiceallowed alone, and fields
    // such as sndvolume come back as they were passed in.
    general = settings.loadgeneralsettings(general, false);
    EXPECT_FALSE(general.voiceallowed);
    EXPECT_EQ(general.sndvolume, -7) << "other settings keep their start values";
    EXPECT_EQ(content(), "[voice]\nvoiceallowed=0\n");
    EXPECT_EQ(settings.loadlanguage(), 1000);
}

TEST_F(SettingsFile, WritesKeepUnknownLinesAndTheSectionsFirstSpelling)
{
    write("; keep me\n[Voice]\nvoiceallowed=1\nperson=Jakub\n[mine]\nanswer=42\nflag\n");
    settings.writeUseSystemVoice(true);
    speech.voiceallowed = true;
    sound.sndvolume = -300;
    settings.savegeneralsettings(speech, sound, input);
    settings.savelanguage(2000);

    const std::string text = content();
    EXPECT_NE(text.find("; keep me"), std::string::npos);
    EXPECT_NE(text.find("[mine]\nanswer=42\nflag"), std::string::npos);
    // Existing keys keep their place and a new key goes to the end of its section, before [mine].
    // The section is found as [Voice], so no second [voice] is added.
    EXPECT_NE(text.find("[Voice]\nvoiceallowed=1\nperson=Jakub\nSAPI5=1\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("[voice]"), std::string::npos);
    EXPECT_NE(text.find("[sounds]\ntarvikasounds=1\nsndvolume=-300\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[keyboard]\nbraillekeys=0\n"), std::string::npos);
    EXPECT_EQ(settings.loadlanguage(), 2000);

    load();
    EXPECT_TRUE(general.sapi5);
    EXPECT_EQ(general.sndvolume, -300);
}

TEST_F(SettingsFile, VoiceSettingsRoundTrip)
{
    // Four different values, so that two fields swapped in writing or reading would show.
    settings.writeVoiceSettings({"Zuzana", 120, 180, 200});
    const VoiceSettings voice = settings.readVoiceSettings();
    EXPECT_EQ(voice.person, "Zuzana");
    EXPECT_EQ(voice.pitch, 120);
    EXPECT_EQ(voice.speed, 180);
    EXPECT_EQ(voice.volume, 200);
    EXPECT_TRUE(settings.readVoiceAllowed());
}

TEST_F(SettingsFile, LongTextIsCutAt2047Characters)
{
    write("[Voice]\nperson=" + std::string(3000, 'a') + "\n");
    EXPECT_EQ(settings.readVoiceSettings().person.size(), 2047u);
}

TEST_F(SettingsFile, RefusedWriteNamesTheFullPathAndKeepsTheFile)
{
    write("[environment]\nlanguage=3000\n");
    // Permission bits do not hold back root, so this test needs an ordinary user.
    fs::permissions(path, fs::perms::owner_read);
    try {
        settings.savelanguage(2000);
        ADD_FAILURE() << "a read-only file was written";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
    }
    EXPECT_EQ(settings.loadlanguage(), 3000);

    // A read-only folder, and a folder that does not exist.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    // The file itself is writable again here, so the refusal comes from the folder, where no file
    // can be created or replaced.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(settings.savelanguage(2000), std::runtime_error);
    // Write permission is given back so that the temporary folder can be removed after the test.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(settings.loadlanguage(), 3000);
    // Saving does not create a missing folder; it throws.
    const Settings elsewhere((folder / "missing" / "tarvika.ini").string());
    EXPECT_THROW(elsewhere.savelanguage(2000), std::runtime_error);
}

}  // namespace
}  // namespace tarvika
