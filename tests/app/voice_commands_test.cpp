// The speech commands of the main window's model: Use SAPI5, the voice set-up of Start, a system
// voice that cannot be reached or is lost, and the language it is told.
#include "app/core.h"
#include "app/main_window_model.h"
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

struct SpeechCommands : ::testing::Test, EngineSetup, MenuView, BuiltInProgram {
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
    }
    ~SpeechCommands() override { fs::current_path(previous); }

    void setupSpeechEngine() override { core.engine.setup(&engine); }
    SoundPort* openSoundDevice() override { return &port; }
    void showMenu(const MainMenu&) override {}
    void run() override
    {
        if (program) program();
    }

    // The main window's creation, the voice dialog's, and the window coming up.
    void createWindows(const std::string& ini)
    {
        std::ofstream("tarvika.ini") << "[environment]\nlanguage=2000\n" << ini;
        model.FormCreate("/opt/tarvika");
        core.voiceModel.FormCreate();
        model.windowShown();
    }
    bool voiceItem() { return model.menu()[MenuItem::Voice].enabled; }

    test::TempFolder temp;
    fs::path previous;
    SimHost host;
    test::SimToneTimer toneTimer{host};
    test::FakeEngine engine{host, {"Slovak", "Czech"}};
    test::FakeSystemVoice systemVoice{host};
    TonePort port;
    Core core{host, toneTimer, {.settingsFile = temp.file("tarvika.ini")}};
    MainWindowModel model{core, *this, *this, *this};
    std::function<void()> program;
};

TEST_F(SpeechCommands, UseSystemVoiceSwitchesTheVoiceStoresItAndPlaysARisingOrFallingPair)
{
    createWindows("[voice]\nvoiceallowed=0\n");
    core.speech.connectSystemVoice(&systemVoice);
    model.useSystemVoiceClick();
    EXPECT_TRUE(model.menu()[MenuItem::UseSystemVoice].checked);
    EXPECT_TRUE(core.speechState.useSystemVoice);
    EXPECT_TRUE(core.speechState.engineready);
    EXPECT_FALSE(voiceItem());
    EXPECT_TRUE(core.settings.loadgeneralsettings({}, true).systemVoice);
    EXPECT_EQ(port.tones, (std::vector<std::uint32_t>{400 * 64, 600 * 64}));
    EXPECT_EQ(toneTimer.lastInterval, 50);

    model.useSystemVoiceClick();
    EXPECT_FALSE(core.speechState.useSystemVoice);
    EXPECT_FALSE(core.speechState.engineready);
    EXPECT_TRUE(voiceItem()) << "whatever voiceallowed holds";
    EXPECT_FALSE(core.settings.loadgeneralsettings({}, true).systemVoice);
    EXPECT_EQ(port.tones, (std::vector<std::uint32_t>{400 * 64, 600 * 64, 600 * 64, 400 * 64}));
}

TEST_F(SpeechCommands, StartSelectsAndStoresTheVoiceOnceThenRestoresIt)
{
    createWindows("");
    program = [&] { core.runtime.printtext("ahoj", 0); };
    model.startClick();
    EXPECT_EQ(engine.selectedVoice, 0);
    EXPECT_EQ(core.settings.readVoiceSettings().person, "Slovak");
    EXPECT_EQ(engine.texts.front(), "ahoj");

    VoiceSettings stored = core.settings.readVoiceSettings();
    stored.person = "czech";
    core.settings.writeVoiceSettings(stored);
    model.startClick();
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
        model.prepareOpen();
        core.speech.speakasync("ahoj.bas");
        EXPECT_EQ(engine.selectedVoice, c.voice);
        ASSERT_FALSE(engine.texts.empty());
        EXPECT_EQ(engine.texts.back(), "ahoj.bas");
        EXPECT_EQ(core.settings.readVoiceSettings().person, c.voice == 0 ? "" : "Czech");
    }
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
    core.voiceModel.attach(&connector);
    createWindows("");
    EXPECT_EQ(connector.tries, 0);
    EXPECT_TRUE(host.errors().empty());

    EXPECT_THROW(model.useSystemVoiceClick(), std::runtime_error);
    EXPECT_EQ(connector.tries, 1);
}

TEST_F(SpeechCommands, StoredSystemVoiceWithoutTheServiceReportsOnceAndStartSpeaksWithTheEngine)
{
    Connector connector(systemVoice);
    connector.reachable = false;
    core.voiceModel.attach(&connector);

    createWindows("[Voice]\nSAPI5=1\n");
    EXPECT_EQ(host.errors(), std::vector<std::string>{"The system speech service (speech-dispatcher) cannot be "
                                                      "reached; the program's own voice speaks. Reason: no socket"});
    EXPECT_FALSE(model.menu()[MenuItem::UseSystemVoice].checked);
    EXPECT_FALSE(core.speechState.useSystemVoice);
    EXPECT_TRUE(voiceItem());

    program = [&] { core.runtime.printtext("ahoj", 0); };
    model.startClick();
    EXPECT_EQ(engine.texts.front(), "ahoj");
    EXPECT_EQ(host.errors().size(), 1u);
    EXPECT_TRUE(core.settings.loadgeneralsettings({}, true).systemVoice) << "the settings file keeps the choice";

    // Switching it on tries the service again; failing, nothing changes.
    EXPECT_THROW(model.useSystemVoiceClick(), std::runtime_error);
    EXPECT_FALSE(model.menu()[MenuItem::UseSystemVoice].checked);
    EXPECT_FALSE(core.speechState.useSystemVoice);
}

TEST_F(SpeechCommands, LostMidTextTheWaitEndsAtOnceOneBoxAndTheEngineSpeaksTheRest)
{
    Connector connector(systemVoice);
    core.voiceModel.attach(&connector);
    createWindows("[Voice]\nSAPI5=1\n");
    ASSERT_TRUE(core.speech.systemVoiceConnected());
    ASSERT_TRUE(host.errors().empty());

    const std::string longText(1000, 'a');  // 10 s for the fake voice
    host.schedule(50, [&] { systemVoice.lose({MessageId::SpeechServiceClosed, {}}); });
    program = [&] {
        core.runtime.printtext(longText, 0);
        EXPECT_LT(host.now(), 100) << "the wait ended with the connection";
        EXPECT_FALSE(voiceItem()) << "the Voice command stays disabled while the program runs";
        core.runtime.printtext("ahoj", 0);
        core.runtime.printtext("vsetko", 0);
    };
    model.startClick();
    EXPECT_EQ(host.errors(), std::vector<std::string>{"The connection to the system speech service "
                                                      "(speech-dispatcher) was lost; the program's own voice "
                                                      "speaks from now on. Reason: speech-dispatcher closed the connection"});
    EXPECT_EQ(engine.texts, (std::vector<std::string>{"ahoj", "vsetko", "ready"}));
    EXPECT_EQ(systemVoice.texts.size(), 1u);
    EXPECT_FALSE(model.menu()[MenuItem::UseSystemVoice].checked);
    EXPECT_TRUE(voiceItem()) << "the Voice command comes back with the engine";
    EXPECT_TRUE(core.settings.loadgeneralsettings({}, true).systemVoice) << "the settings file keeps the choice";
}

TEST_F(SpeechCommands, TheEngineReadsTheGameInSlovakAndTheCaptionsInTheirLanguage)
{
    createWindows("");
    program = [&] { core.runtime.printtext("ahoj", 0); };
    model.startClick();
    EXPECT_EQ(engine.texts, (std::vector<std::string>{"ahoj", "ready"}));
    EXPECT_EQ(engine.languages, (std::vector<std::string>{"sk", "en"}));
}

TEST_F(SpeechCommands, TheSystemVoiceReadsTheGameInSlovakAndTheCaptionsInTheirLanguage)
{
    Connector connector(systemVoice);
    core.voiceModel.attach(&connector);
    createWindows("[Voice]\nSAPI5=1\n");
    program = [&] { core.runtime.printtext("ahoj", 0); };
    model.startClick();
    EXPECT_EQ(systemVoice.texts, (std::vector<std::string>{"ahoj", "ready"}));
    EXPECT_EQ(systemVoice.languages, (std::vector<std::string>{"sk", "en"}));

    // The user's own program is taken to speak the language chosen for the captions.
    model.loadProgram("hello.bas");
    model.startClick();
    EXPECT_EQ(systemVoice.languages, (std::vector<std::string>{"sk", "en", "en", "en"}));
}

// A stored voice that is no longer installed, met where the engine's voice is readied: at Start,
// by the greeting after a second start, and when the system voice is lost during a run. Each says
// it once and goes on in the default voice; the settings file keeps its line.
struct GoneVoice : SpeechCommands {
    void meet(const std::string& ini, const std::function<void()>& how, const std::vector<std::string>& said)
    {
        Connector connector(systemVoice);
        core.voiceModel.attach(&connector);
        program = [&] {
            core.runtime.printtext("ahoj", 0);
            core.runtime.printtext("vsetko", 0);
        };
        createWindows("[Voice]\nperson=Jakub\n" + ini);
        how();
        how();
        EXPECT_EQ(host.messages(), std::vector<std::string>{"Can't find the voice specified in the ini file: Jakub"})
            << "said once";
        EXPECT_EQ(engine.selectedVoice, 0) << "the default voice";
        EXPECT_EQ(engine.texts, said);
        EXPECT_EQ(core.settings.readVoiceSettings().person, "Jakub") << "nothing is stored";
    }
};

TEST_F(GoneVoice, AtStart)
{
    meet("", [&] { model.startClick(); }, {"ahoj", "vsetko", "ready", "ahoj", "vsetko", "ready"});
}

TEST_F(GoneVoice, InTheGreetingAfterASecondStart)
{
    const std::string again = "The program was started again; this window goes on.";
    meet("", [&] { model.sayStartedAgain(); }, {again, again});
}

TEST_F(GoneVoice, WhenTheSystemVoiceIsLostDuringARun)
{
    meet("SAPI5=1\n",
         [&] {
             if (core.speechState.useSystemVoice) host.schedule(host.now() + 5, [&] { systemVoice.lose(); });
             model.startClick();
         },
         {"vsetko", "ready", "ahoj", "vsetko", "ready"});
    EXPECT_EQ(systemVoice.texts, std::vector<std::string>{"ahoj"});
}

// A second start while the stored system voice is still being connected: once connected it says
// so in the interface language, or the engine does when the service cannot be reached; no box
// but the unreachable service's own.
struct GreetingWhileConnecting : SpeechCommands, SystemVoiceConnector {
    SystemVoice& connectSystemVoice() override
    {
        model.sayStartedAgain();  // arrives while the connection is being made
        if (!reachable) throw std::runtime_error("no socket");
        return systemVoice;
    }
    void start()
    {
        core.voiceModel.attach(this);
        createWindows("[Voice]\nSAPI5=1\n");
    }
    const std::string again = "The program was started again; this window goes on.";
    bool reachable = true;
};

TEST_F(GreetingWhileConnecting, TheSystemVoiceSaysItOnceConnected)
{
    start();
    EXPECT_EQ(systemVoice.texts, std::vector<std::string>{again});
    EXPECT_EQ(systemVoice.languages, std::vector<std::string>{"en"});
    EXPECT_TRUE(engine.texts.empty());
    EXPECT_TRUE(host.errors().empty());
}

TEST_F(GreetingWhileConnecting, TheEngineSaysItWhenTheServiceCannotBeReached)
{
    reachable = false;
    start();
    EXPECT_EQ(engine.texts, std::vector<std::string>{again});
    EXPECT_EQ(host.errors().size(), 1u);
}

}  // namespace
}  // namespace tarvika
