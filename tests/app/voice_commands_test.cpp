// The speech commands of the main window's frame: Use SAPI5, the voice set-up of Start, and a
// stored system voice that cannot be reached.
#include "app/core.h"
#include "app/main_frame.h"
#include "fake_engines.h"
#include "sim_tone_timer.h"
#include "sound/bank/riff_wave.h"
#include "sound/bank/sound_bank_file.h"
#include "speech/speechd/speechd_voice.h"
#include "temp_folder.h"

#include "tone_log_port.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tarvika {
namespace {

namespace fs = std::filesystem;

using TonePort = test::ToneLogPort;

struct SpeechCommands : ::testing::Test, EngineSetup, MenuView, BuiltInProgram, ProgramStop {
    SpeechCommands()
    {
        previous = fs::current_path();
        fs::current_path(temp.path());
        const std::int16_t samples[] = {0, 1000, 0, -1000};
        const auto bank = writeSoundBank({{"snd13", true, 0, writeRiffWave16(samples, 22050)}});
        std::ofstream("sounds.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(bank.data()), static_cast<std::streamsize>(bank.size()));
        std::ofstream("czech.ebt") << "[prefixes]\n#cap=6\n[characters]\na=1\n";
        std::ofstream("english.eky") << "97=a\n";
        core.voiceDialog.attach(nullptr, this);
    }
    ~SpeechCommands() override { fs::current_path(previous); }

    void setupSpeechEngine() override { core.engine.setup(&engine); }
    SoundPort* openSoundDevice() override { return &port; }
    void showMenu(const MainMenu&) override {}
    void run() override
    {
        if (program) program();
    }
    void stopProgram() override { ++stops; }

    // The main window's creation, then the voice dialog's.
    void createWindows(const std::string& ini)
    {
        std::ofstream("tarvika.ini") << "[environment]\nlanguage=2000\n" << ini;
        frame.FormCreate("/opt/tarvika");
        core.voiceDialog.FormCreate();
        if (!core.voiceDialog.systemVoiceConnected()) frame.systemVoiceUnavailable();
    }
    bool voiceItem() { return frame.menu()[MenuItem::Voicesubmenu].enabled; }

    test::TempFolder temp;
    fs::path previous;
    SimHost host;
    test::SimToneTimer toneTimer{host};
    test::FakeEngine engine{host, {"Slovak", "Czech"}};
    test::FakeSystemVoice systemVoice{host};
    TonePort port;
    Core core{host, toneTimer, {.settingsFile = temp.file("tarvika.ini")}};
    MainFrame frame{core, *this, *this, *this};
    std::function<void()> program;
    int stops = 0;
};

TEST_F(SpeechCommands, UseSapi5SwitchesTheVoiceStoresItAndPlaysARisingOrFallingPair)
{
    createWindows("[voice]\nvoiceallowed=0\n");
    core.speech.connectSystemVoice(&systemVoice);
    frame.usesapi5submenuClick();
    EXPECT_TRUE(frame.menu()[MenuItem::usesapi5submenu].checked);
    EXPECT_TRUE(core.speechState.usesapi5);
    EXPECT_TRUE(core.speechState.engineready);
    EXPECT_FALSE(voiceItem());
    EXPECT_TRUE(core.settings.loadgeneralsettings({}, true).sapi5);
    EXPECT_EQ(port.tones, (std::vector<std::uint32_t>{400 * 64, 600 * 64}));
    EXPECT_EQ(toneTimer.lastInterval, 50);

    frame.usesapi5submenuClick();
    EXPECT_FALSE(core.speechState.usesapi5);
    EXPECT_FALSE(core.speechState.engineready);
    EXPECT_TRUE(voiceItem()) << "whatever voiceallowed holds";
    EXPECT_FALSE(core.settings.loadgeneralsettings({}, true).sapi5);
    EXPECT_EQ(port.tones, (std::vector<std::uint32_t>{400 * 64, 600 * 64, 600 * 64, 400 * 64}));
}

TEST_F(SpeechCommands, StartSelectsAndStoresTheVoiceOnceThenRestoresIt)
{
    createWindows("");
    program = [&] { core.runtime.printtext("ahoj", 0); };
    frame.StartsubmenuClick();
    EXPECT_EQ(engine.selectedVoice, 0);
    EXPECT_EQ(core.settings.readVoiceSettings().person, "Slovak");
    EXPECT_EQ(engine.texts.front(), "ahoj");

    VoiceSettings stored = core.settings.readVoiceSettings();
    stored.person = "czech";
    core.settings.writeVoiceSettings(stored);
    frame.StartsubmenuClick();
    EXPECT_EQ(engine.selectedVoice, 1);
    EXPECT_TRUE(voiceItem());
}

TEST_F(SpeechCommands, StartStopsWhenTheStoredVoiceIsNotInstalled)
{
    createWindows("[Voice]\nperson=Jakub\n");
    program = [&] { ADD_FAILURE() << "the program must not run"; };
    frame.StartsubmenuClick();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(host.messages(), std::vector<std::string>{"Can't find the voice specified in the ini file: Jakub"});
}

// speech-dispatcher cannot be reached: its socket folder is empty and nothing starts a daemon.
struct Unreachable final : SystemVoiceConnector {
    explicit Unreachable(Host& host) : host(host) {}
    SystemVoice& connectSystemVoice() override
    {
        voice = std::make_unique<SpeechdVoice>(host, false);
        return *voice;
    }
    Host& host;
    std::unique_ptr<SpeechdVoice> voice;
};

TEST_F(SpeechCommands, StoredSystemVoiceWithoutTheServiceReportsOnceAndStartSpeaksWithTheEngine)
{
    fs::create_directories(temp.path() / "run");
    ::setenv("XDG_RUNTIME_DIR", (temp.path() / "run").c_str(), 1);
    ::unsetenv("SPEECHD_ADDRESS");
    Unreachable unreachable(host);
    core.voiceDialog.attach(&unreachable, this);

    createWindows("[Voice]\nSAPI5=1\n");
    ASSERT_EQ(host.errors().size(), 1u);
    EXPECT_NE(host.errors()[0].find("speech-dispatcher"), std::string::npos) << host.errors()[0];
    EXPECT_FALSE(frame.menu()[MenuItem::usesapi5submenu].checked);
    EXPECT_FALSE(core.speechState.usesapi5);
    EXPECT_TRUE(voiceItem());

    program = [&] { core.runtime.printtext("ahoj", 0); };
    frame.StartsubmenuClick();
    EXPECT_EQ(engine.texts.front(), "ahoj");
    EXPECT_EQ(host.errors().size(), 1u);
    EXPECT_TRUE(core.settings.loadgeneralsettings({}, true).sapi5) << "the settings file keeps the choice";

    // Switching it on tries the service again; failing, nothing changes.
    EXPECT_THROW(frame.usesapi5submenuClick(), std::runtime_error);
    EXPECT_FALSE(frame.menu()[MenuItem::usesapi5submenu].checked);
    EXPECT_FALSE(core.speechState.usesapi5);
}

}  // namespace
}  // namespace tarvika
