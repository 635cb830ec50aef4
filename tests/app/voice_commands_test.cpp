// The speech commands of the main window's frame: Use SAPI5, the voice set-up of Start, a system
// voice that cannot be reached or is lost, and the language it is told.
#include "app/core.h"
#include "app/main_frame.h"
#include "fake_engines.h"
#include "sim_tone_timer.h"
#include "sound/bank/riff_wave.h"
#include "sound/bank/sound_bank_file.h"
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

    // The main window's creation, the voice dialog's, and the window coming up.
    void createWindows(const std::string& ini)
    {
        std::ofstream("tarvika.ini") << "[environment]\nlanguage=2000\n" << ini;
        frame.FormCreate("/opt/tarvika");
        core.voiceDialog.FormCreate();
        frame.windowShown();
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

// Program > Open before any Start: the list of programs must be heard in the user's voice, and
// merely opening it stores no voice.
TEST_F(SpeechCommands, OpenBeforeAnyStartReadiesTheStoredOrDefaultVoiceWithoutStoringIt)
{
    const struct {
        const char* ini;
        int voice;
    } cases[] = {{"", 0}, {"[Voice]\nperson=Czech\n", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        createWindows(c.ini);
        engine.selectedVoice = -1;
        ASSERT_TRUE(frame.prepareOpen());
        core.speech.speakasync("ahoj.bas");
        EXPECT_EQ(engine.selectedVoice, c.voice);
        ASSERT_FALSE(engine.texts.empty());
        EXPECT_EQ(engine.texts.back(), "ahoj.bas");
        EXPECT_EQ(core.settings.readVoiceSettings().person, c.voice == 0 ? "" : "Czech");
    }
}

TEST_F(SpeechCommands, StartStopsWhenTheStoredVoiceIsNotInstalled)
{
    createWindows("[Voice]\nperson=Jakub\n");
    program = [&] { ADD_FAILURE() << "the program must not run"; };
    frame.StartsubmenuClick();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(host.messages(), std::vector<std::string>{"Can't find the voice specified in the ini file: Jakub"});
}

// Counts the tries; connects the fake system voice, or fails as an unreachable service does.
struct Connector final : SystemVoiceConnector {
    explicit Connector(SystemVoice& voice) : voice(voice) {}
    SystemVoice& connectSystemVoice() override
    {
        ++tries;
        if (!reachable) throw std::runtime_error("no socket");
        return voice;
    }
    SystemVoice& voice;
    bool reachable = true;
    int tries = 0;
};

TEST_F(SpeechCommands, WithoutAStoredSystemVoiceTheServiceIsNotAskedUntilCtrlP)
{
    Connector connector(systemVoice);
    connector.reachable = false;
    core.voiceDialog.attach(&connector, this);
    createWindows("");
    EXPECT_EQ(connector.tries, 0);
    EXPECT_TRUE(host.errors().empty());

    EXPECT_THROW(frame.usesapi5submenuClick(), std::runtime_error);
    EXPECT_EQ(connector.tries, 1);
}

TEST_F(SpeechCommands, StoredSystemVoiceWithoutTheServiceReportsOnceAndStartSpeaksWithTheEngine)
{
    Connector connector(systemVoice);
    connector.reachable = false;
    core.voiceDialog.attach(&connector, this);

    createWindows("[Voice]\nSAPI5=1\n");
    EXPECT_EQ(host.errors(), std::vector<std::string>{"The system speech service (speech-dispatcher) cannot be "
                                                      "reached; the program's own voice speaks. Reason: no socket"});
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

TEST_F(SpeechCommands, LostMidTextTheWaitEndsAtOnceOneBoxAndTheEngineSpeaksTheRest)
{
    Connector connector(systemVoice);
    core.voiceDialog.attach(&connector, this);
    createWindows("[Voice]\nSAPI5=1\n");
    ASSERT_TRUE(core.speech.systemVoiceConnected());
    ASSERT_TRUE(host.errors().empty());

    const std::string longText(1000, 'a');  // 10 s for the fake voice
    host.schedule(50, [&] { systemVoice.lose("gone"); });
    program = [&] {
        core.runtime.printtext(longText, 0);
        EXPECT_LT(host.now(), 100) << "the wait ended with the connection";
        EXPECT_FALSE(voiceItem()) << "the Voice command stays disabled while the program runs";
        core.runtime.printtext("ahoj", 0);
        core.runtime.printtext("vsetko", 0);
    };
    frame.StartsubmenuClick();
    EXPECT_EQ(host.errors(), std::vector<std::string>{"The connection to the system speech service "
                                                      "(speech-dispatcher) was lost; the program's own voice "
                                                      "speaks from now on. Reason: gone"});
    EXPECT_EQ(engine.texts, (std::vector<std::string>{"ahoj", "vsetko", "ready"}));
    EXPECT_EQ(systemVoice.texts.size(), 1u);
    EXPECT_FALSE(frame.menu()[MenuItem::usesapi5submenu].checked);
    EXPECT_TRUE(voiceItem()) << "the Voice command comes back with the engine";
    EXPECT_TRUE(core.settings.loadgeneralsettings({}, true).sapi5) << "the settings file keeps the choice";
}

TEST_F(SpeechCommands, TheEngineReadsTheGameInSlovakAndTheCaptionsInTheirLanguage)
{
    createWindows("");
    program = [&] { core.runtime.printtext("ahoj", 0); };
    frame.StartsubmenuClick();
    EXPECT_EQ(engine.texts, (std::vector<std::string>{"ahoj", "ready"}));
    EXPECT_EQ(engine.languages, (std::vector<std::string>{"sk", "en"}));
}

TEST_F(SpeechCommands, TheSystemVoiceReadsTheGameInSlovakAndTheCaptionsInTheirLanguage)
{
    Connector connector(systemVoice);
    core.voiceDialog.attach(&connector, this);
    createWindows("[Voice]\nSAPI5=1\n");
    program = [&] { core.runtime.printtext("ahoj", 0); };
    frame.StartsubmenuClick();
    EXPECT_EQ(systemVoice.texts, (std::vector<std::string>{"ahoj", "ready"}));
    EXPECT_EQ(systemVoice.languages, (std::vector<std::string>{"sk", "en"}));

    // The user's own program is taken to speak the language chosen for the captions.
    frame.loadProgram("hello.bas");
    frame.StartsubmenuClick();
    EXPECT_EQ(systemVoice.languages, (std::vector<std::string>{"sk", "en", "en", "en"}));
}

}  // namespace
}  // namespace tarvika
