/*
 * Checks the settings file from number parsing up to whole settings groups, mostly against real
 * files in a temporary folder. A typical fixture test puts raw bytes in place, calls the typed
 * settings layer or the plain key access on the same path, then looks at the loaded values or the
 * exact file content. Two rules run through them: a number that can't be read gives the default,
 * and a write touches its own key and leaves the rest as it was. Reads see changes made to the
 * file in between, so tests can swap its content under the same objects.
 */
#include "settings/settings.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvika {
namespace {

namespace fs = std::filesystem;

TEST(SettingInteger, DecimalAndHexadecimalForms)
{
    // Hexadecimal covers all 32 bits, so $FFFFFFFF is -1, while decimal 2147483648 is one above
    // INT32_MAX and gives no value. The sign goes before the prefix: -$10 is -16. A trailing
    // blank, a fraction, a bare 0x or a bad digit refuses the whole text; no leading part is kept,
    // so "12 " isn't 12.
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"2000", 2000},    {"0x7D0", 2000},   {"0X7d0", 2000},     {"$BB8", 3000},       {"-12", -12},
        {"+5", 5},         {"-$10", -16},     {"$FFFFFFFF", -1},   {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},           {"2147483648", std::nullopt},            {"yes", std::nullopt},
        {"", std::nullopt}, {"12 ", std::nullopt}, {"0x", std::nullopt}, {"$123456789", std::nullopt},
        {"1.5", std::nullopt}, {"$G", std::nullopt}, {"99999999999999999999", std::nullopt},
        // Leading zeros take no room: any number of digits, as long as the value fits 32 bits.
        {"$000000BB8", 3000}, {"0x00000007D0", 2000}, {"-0x0000000000000010", -16}, {"$0000000FFFFFFFF", -1},
        {"$100000000", std::nullopt}, {"0002000", 2000}, {"-00000000002147483648", INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(parseSettingInteger(c.text), c.value) << '"' << c.text << '"';
}

// Members are initialised in declaration order, so temp must come first: path comes from it, and
// settings and ini are both built from path. They share one file, which lets a test write through
// one and check through the other.
struct SettingsFile : ::testing::Test {
    // Binary mode keeps \r\n and control bytes as given; the temporary stream closes at the end of
    // the statement, so the text is in the file before the next call.
    void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string content() const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    void load() { general = settings.loadgeneralsettings(general, true); }

    test::TempFolder temp;
    const fs::path& folder = temp.path();
    std::string path = temp.file("tarvika.ini");
    Settings settings{path};
    GeneralSettings general;
    IniFile ini{path};
};

TEST_F(SettingsFile, HeldOutFileReadsWithItsRules)
{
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
    EXPECT_TRUE(general.voiceallowed);
    EXPECT_FALSE(general.tarvikasounds);
    EXPECT_EQ(general.sndvolume, -2500);
    EXPECT_FALSE(general.braillekeys) << "a non-number reads as the default";
    EXPECT_TRUE(general.systemVoice);

    const VoiceSettings voice = settings.readVoiceSettings();
    EXPECT_EQ(voice.person, "Jakub");
    // $10 is hexadecimal 16. The word after speed gives the default 0, and volume, which the file
    // lacks, gives 255.
    EXPECT_EQ(voice.pitch, 16);
    EXPECT_EQ(voice.speed, 0);
    EXPECT_EQ(voice.volume, 255);
}

TEST_F(SettingsFile, MissingKeysAndNonNumbersGiveDefaults)
{
    write("[voice]\nvoiceallowed=yes\n[environment]\nlanguage=$BB8\n");
    // The start values differ from the expected ones, so the test fails if load keeps what it was
    // given instead of applying the defaults.
    general.voiceallowed = false;
    general.tarvikasounds = false;
    general.sndvolume = -1;
    load();
    EXPECT_TRUE(general.voiceallowed);
    EXPECT_TRUE(general.tarvikasounds);
    EXPECT_EQ(general.sndvolume, 0);
    EXPECT_FALSE(general.systemVoice);
    EXPECT_EQ(settings.loadlanguage(), 3000);
}

TEST_F(SettingsFile, ScreenReaderModeBesideTheLanguage)
{
    EXPECT_EQ(settings.loadScreenReaderMode(), ScreenReaderMode::Automatic) << "no file";
    write("[Environment]\nlanguage=2000\n");
    // No screenreader line exists yet, so the key is added under the section's existing spelling,
    // with Never stored as 2.
    settings.saveScreenReaderMode(ScreenReaderMode::Never);
    EXPECT_EQ(content(), "[Environment]\nlanguage=2000\nscreenreader=2\n");
    EXPECT_EQ(settings.loadScreenReaderMode(), ScreenReaderMode::Never);
    settings.saveScreenReaderMode(ScreenReaderMode::Always);
    EXPECT_EQ(settings.loadScreenReaderMode(), ScreenReaderMode::Always);
    // Numbers that stand for no mode, a word and an empty value all fall back to Automatic.
    for (const char* stored : {"3", "-1", "yes", ""}) {
        write(std::string("[environment]\nscreenreader=") + stored + "\n");
        EXPECT_EQ(settings.loadScreenReaderMode(), ScreenReaderMode::Automatic) << stored;
    }
}

TEST_F(SettingsFile, FirstStartWritesOnlyVoiceAllowed)
{
    general.sndvolume = -7;
    // With false, voiceallowed comes back off and is written at once, while sndvolume keeps the
    // value it came in with.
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
    general.voiceallowed = true;
    general.sndvolume = -300;
    settings.savegeneralsettings(general);
    settings.savelanguage(2000);

    const std::string text = content();
    EXPECT_NE(text.find("; keep me"), std::string::npos);
    EXPECT_NE(text.find("[mine]\nanswer=42\nflag"), std::string::npos);
    // One unbroken block shows that SAPI5 went in behind the last key of [Voice], and not into a
    // new [voice] section at the end.
    EXPECT_NE(text.find("[Voice]\nvoiceallowed=1\nperson=Jakub\nSAPI5=1\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("[voice]"), std::string::npos);
    EXPECT_NE(text.find("[sounds]\ntarvikasounds=1\nsndvolume=-300\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[keyboard]\nbraillekeys=0\n"), std::string::npos);
    EXPECT_EQ(settings.loadlanguage(), 2000);

    load();
    EXPECT_TRUE(general.systemVoice);
    EXPECT_EQ(general.sndvolume, -300);
}

// Each file goes through one write and must come back byte for byte, apart from that key.
TEST_F(SettingsFile, WritesKeepEveryOtherByte)
{
    // Strings with a NUL carry an explicit length, since a plain literal would stop there: 6 bytes
    // of comment, 14 of header and 14 of setting make 34.
    const struct {
        const char* what;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    } cases[] = {
        {"comments anywhere, one ending the file", "; top\n[voice]\n; inside\nvoiceallowed=1\n; end",
         "voice", "voiceallowed", "0", "; top\n[voice]\n; inside\nvoiceallowed=0\n; end"},
        {"a line =value", "[sounds]\n=orphan\nsndvolume=-5\n", "sounds", "sndvolume", "-300",
         "[sounds]\n=orphan\nsndvolume=-300\n"},
        {"a broken header keeps the key below it in its section", "[keyboard]\n[broken\nbraillekeys=1\n",
         "keyboard", "braillekeys", "0", "[keyboard]\n[broken\nbraillekeys=0\n"},
        {"a broken header at the end", "[voice]\nvoiceallowed=1\n[broken", "sounds", "tarvikasounds", "1",
         "[voice]\nvoiceallowed=1\n[broken\n\n[sounds]\ntarvikasounds=1\n"},
        {"a NUL in a comment", std::string("; a\0b\n[environment]\nlanguage=1000\n", 34), "environment",
         "language", "2000", std::string("; a\0b\n[environment]\nlanguage=2000\n", 34)},
        {"key-only lines", "[voice]\nfoo bar baz\nbraillekeys\n", "voice", "foo bar baz", "7",
         "[voice]\nfoo bar baz\nbraillekeys\nfoo bar baz=7\n"},
        {"an empty value", "[Voice]\nperson=\npitch=1\n", "Voice", "pitch", "5", "[Voice]\nperson=\npitch=5\n"},
        {"an empty value written", "[Voice]\nperson=\npitch=1\n", "Voice", "person", "",
         "[Voice]\nperson=\npitch=1\n"},
        {"a new key goes into the section as first spelled", "[Voice]\nperson=Jakub\n[voice]\nvoiceallowed=1\n",
         "voice", "SAPI5", "1", "[Voice]\nperson=Jakub\nSAPI5=1\n[voice]\nvoiceallowed=1\n"},
        {"a key in a later block of the section", "[Voice]\nperson=Jakub\n[voice]\nvoiceallowed=1\n", "VOICE",
         "voiceallowed", "0", "[Voice]\nperson=Jakub\n[voice]\nvoiceallowed=0\n"},
        {"blanks around names and values", "[ voice ]\n  Pitch = 5  \n", "voice", "pitch", "7",
         "[ voice ]\n  Pitch = 7  \n"},
        {"line endings of the file", "[voice]\r\nvoiceallowed=1\r\n", "sounds", "sndvolume", "0",
         "[voice]\r\nvoiceallowed=1\r\n\r\n[sounds]\r\nsndvolume=0\r\n"},
        {"no line ending at the end", "[sounds]\ntarvikasounds=1", "sounds", "sndvolume", "-5",
         "[sounds]\ntarvikasounds=1\nsndvolume=-5\n"},
        {"a new key before the comment that opens the next section",
         "[voice]\nvoiceallowed=1\n\n; keys\n[keyboard]\n", "voice", "person", "Jakub",
         "[voice]\nvoiceallowed=1\nperson=Jakub\n\n; keys\n[keyboard]\n"},
        {"unknown sections and stray bytes", "[other]\n\x01\xff junk\n[sounds]\n", "sounds", "sndvolume", "1",
         "[other]\n\x01\xff junk\n[sounds]\nsndvolume=1\n"},
        {"keys above the first header are in no section", "language=5\n", "environment", "language", "2000",
         "language=5\n\n[environment]\nlanguage=2000\n"},
    };
    // The write goes through ini, which takes section and key as text, so spellings such as VOICE
    // can be tried. The second write must find its own result and add no duplicate key.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.before);
        ini.writeText(c.section, c.key, c.value);
        EXPECT_EQ(content(), c.after);
        EXPECT_EQ(ini.readText(c.section, c.key, "missing"), c.value);
        ini.writeText(c.section, c.key, c.value);
        EXPECT_EQ(content(), c.after) << "a second write of the same value changed the file";
    }
}

TEST_F(SettingsFile, ReadsWhatIsThereAndNothingElse)
{
    const struct {
        const char* what;
        std::string file;
        const char* section;
        const char* key;
        std::string value;
    } cases[] = {
        {"past a NUL", std::string("; x\0y\n[environment]\nlanguage=2000\n", 34), "environment", "language", "2000"},
        {"a key-only line is no value", "[keyboard]\nbraillekeys\n", "keyboard", "braillekeys", "missing"},
        {"an empty value is a value", "[Voice]\nperson=\n", "voice", "person", ""},
        {"below a broken header", "[environment]\n[broken\nlanguage=2000\n", "environment", "language", "2000"},
        {"the first of two", "[voice]\nperson=A\nPERSON=B\n[Voice]\nperson=C\n", "voice", "person", "A"},
        {"not a comment", "[voice]\n;person=A\n", "voice", "person", "missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.file);
        // The fallback text differs from every stored value, so an empty value and an absent one
        // can be told apart.
        EXPECT_EQ(ini.readText(c.section, c.key, "missing"), c.value);
    }
    write("[keyboard]\nbraillekeys\n");
    load();
    EXPECT_FALSE(general.braillekeys);
    write("[environment]\nlanguage=$000000BB8\n");
    EXPECT_EQ(settings.loadlanguage(), 3000);
}

TEST_F(SettingsFile, RandomBytesStayWhenAKeyIsWritten)
{
    std::mt19937 rng(4096);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    write(noise);
    settings.savelanguage(2000);
    const std::string text = content();
    // The start of the file must equal the noise, so the new setting can only have been added
    // behind it.
    EXPECT_EQ(text.substr(0, noise.size()), noise);
    EXPECT_EQ(settings.loadlanguage(), 2000);
}

TEST_F(SettingsFile, AFileThatCannotBeReadIsNeverRewritten)
{
    // Far larger than any settings file: left alone, read as missing keys.
    {
        std::ofstream out(path, std::ios::binary);
        out << "[environment]\nlanguage=2000\n";
    }
    // Growing the file to 17 MiB (17,825,792 bytes) fills it with zeros and leaves the valid
    // language line at the start. Reading 1000 rather than 2000 thus shows that the file was
    // refused as a whole, not cut at a limit.
    fs::resize_file(path, std::uintmax_t{17} << 20);
    EXPECT_EQ(settings.loadlanguage(), 1000);
    // A write needs the old content to keep the other lines; without it the call must throw
    // instead of replacing the file with a single key.
    EXPECT_THROW(settings.savelanguage(3000), std::runtime_error);
    EXPECT_EQ(fs::file_size(path), std::uintmax_t{17} << 20);

    // A folder where the file should be.
    fs::remove(path);
    fs::create_directory(path);
    EXPECT_EQ(settings.loadlanguage(), 1000);
    EXPECT_THROW(settings.savelanguage(3000), std::runtime_error);
    EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(SettingsFile, AWriteThatChangesNothingLeavesTheFileAlone)
{
    const std::string text = "[Sounds]\r\nTarvikaSounds = 1\r\nsndvolume=0x10\r\n[keyboard]\r\nbraillekeys=0\r\n";
    write(text);
    // A file swapped in under the same name has another inode, so comparing inodes reveals a
    // replacement even when the bytes are identical.
    const auto inode = [&] {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_ino;
    };
    const auto before = inode();
    // Both writes match what is stored, despite the different spelling of the names and the blanks
    // around the first = sign.
    ini.writeBool("sounds", "tarvikasounds", true);
    ini.writeBool("KEYBOARD", "BrailleKeys", false);
    EXPECT_EQ(inode(), before) << "the file was replaced";
    EXPECT_EQ(content(), text);

    // The same number spelled another way is written as the program spells it.
    ini.writeInteger("sounds", "sndvolume", 16);
    EXPECT_NE(inode(), before);
    EXPECT_EQ(content(), "[Sounds]\r\nTarvikaSounds = 1\r\nsndvolume=16\r\n[keyboard]\r\nbraillekeys=0\r\n");

    // A missing file is written even when the value is the default.
    fs::remove(path);
    ini.writeBool("voice", "voiceallowed", false);
    EXPECT_EQ(content(), "[voice]\nvoiceallowed=0\n");
}

TEST_F(SettingsFile, VoiceSettingsRoundTrip)
{
    // The order is person, pitch, speed, volume; three different numbers would expose two fields
    // being swapped.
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
    // Needs an ordinary account: root ignores these permission bits, so the writes would go
    // through.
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
    // The file is writable again and just the folder refuses, so the throw shows that a write
    // needs to create something in the folder, as a replacement does.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(settings.savelanguage(2000), std::runtime_error);
    // Rights come back before the later steps, which create a folder inside this one.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(settings.loadlanguage(), 3000);
    const Settings elsewhere((folder / "missing" / "tarvika.ini").string());
    EXPECT_THROW(elsewhere.savelanguage(2000), std::runtime_error);

    // The path is shown in the error box's code page.
    fs::create_directory(folder / "Stiahnut\xC3\xA9");
    const std::string named = (folder / "Stiahnut\xC3\xA9" / "tarvika.ini").string();
    std::ofstream(named) << "[environment]\n";
    fs::permissions(named, fs::perms::owner_read);
    try {
        Settings(named).savelanguage(2000);
        ADD_FAILURE() << "a read-only file was written";
    } catch (const std::runtime_error& error) {
        // The path was given in UTF-8, where é is the two bytes C3 A9; the message holds the
        // single byte E9.
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + folder.string() + "/Stiahnut\xE9/tarvika.ini");
    }
}

}  // namespace
}  // namespace tarvika
