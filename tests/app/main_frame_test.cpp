/*
 * Runs a main frame's start-up, program run, exit, close and braille keyboard command without a
 * real window, speech engine or sound device. The fixture implements the interfaces the frame
 * calls back into, so control goes from a test into the frame and back into the fixture, which
 * records what it was asked. A test plants the start-up files in a temporary working folder, calls
 * create(), issues commands, and then reads the core's state, the host's recorded boxes and the
 * files on disk. Start-up files must be in place before create(), which reads them.
 */
#include "app/core.h"
#include "app/main_frame.h"
#include "app/window_caption.h"
#include "fake_engines.h"
#include "sim_tone_timer.h"
#include "temp_folder.h"
#include "runtime/basic_error.h"
#include "sound/bank/riff_wave.h"
#include "sound/bank/sound_bank_file.h"

#include "tone_log_port.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tarvika {
namespace {

namespace fs = std::filesystem;

// The cut is made at the first dot of the whole path, and the last name before it is taken.
// "/home/user.name/apps/tarvika" is cut to "/home/user" and gives "user", so a dot in a folder
// name hides the program's own name.
TEST(WindowCaption, TakesTheNameBeforeTheFirstDot)
{
    const struct {
        const char* path;
        const char* caption;
    } cases[] = {
        {"/usr/bin/basic.exe", "basic - T"},
        {"/opt/app/tarvika", "tarvika - T"},
        {"/home/user.name/apps/tarvika", "user - T"},
        {"/tmp/a.b/c.d/tarvika", "a - T"},
        {"tarvika", "tarvika - T"},
    };
    for (const auto& c : cases) EXPECT_EQ(windowCaption(c.path, "T"), c.caption) << c.path;
}

// Runs the frame in a folder of its own, with a fake engine on simulated time. The fixture stands
// for the window and the application: it counts what the frame asks of them.
struct FrameFixture : ::testing::Test, EngineSetup, MenuView, BuiltInProgram {
    // The working directory moves into the folder because the data files are opened by bare names.
    // The files written here are enough for a start without error boxes; tests that want a failure
    // remove or overwrite one.
    FrameFixture()
    {
        previous = fs::current_path();
        fs::current_path(folder);
        writeSoundBank();
        std::ofstream("czech.ebt") << "[prefixes]\n#cap=6\n[characters]\na=1\n";
        std::ofstream("czech.eky") << "97=a\n";
    }
    // The free function needs its namespace in the call below, since this member has the same name
    // and would hide it.
    static void writeSoundBank()
    {
        const std::int16_t samples[] = {0, 1000, 0, -1000};
        const auto bank = tarvika::writeSoundBank({{"beep", false, 0, writeRiffWave16(samples, 22050)}});
        std::ofstream("sounds.dat", std::ios::binary).write(reinterpret_cast<const char*>(bank.data()),
                                                             static_cast<std::streamsize>(bank.size()));
    }

    // This body runs before the members are destroyed, so the process has left the folder by the
    // time `temp` goes.
    ~FrameFixture() override
    {
        fs::current_path(previous);
    }

    // A null engine stands for a computer without one. The flag is read at each start-up, so a
    // test sets it before create().
    void setupSpeechEngine() override { binding.setup(engineAvailable ? &engine : nullptr); }
    // A null port is a valid answer: the sound bank still loads and its sounds can be found. A
    // failing device is told by the exception, whose text ends up in the host's errors.
    SoundPort* openSoundDevice() override
    {
        if (!soundDevice) throw std::runtime_error("OpenAL cannot be initialized");
        return nullptr;
    }
    // `shown` is a copy of the menu at the last call, while frame().menu() gives the present one.
    // Tests read `shown` where it matters that the view was told.
    void showMenu(const MainMenu& menu) override
    {
        shown = menu;
        ++menuShows;
    }
    // Called synchronously from Start, so checks inside `program` see the frame in the middle of a
    // run. An empty `program` is a run that ends at once.
    void run() override
    {
        ++runs;
        if (program) program();
    }

    // Built on first use, with the fixture passed once for each of the three interfaces. Resetting
    // `frame_` and calling create() again simulates a second start over the same core and host.
    MainFrame& frame()
    {
        if (!frame_) frame_ = std::make_unique<MainFrame>(core, *this, *this, *this);
        return *frame_;
    }

    StartupOutcome create() { return frame().FormCreate("/opt/tarvika"); }

    // The order of these members matters: `folder` refers to `temp`, the timer and engine take
    // `host`, `core` takes all of these but the engine, and the references below point into
    // `core`. `frame_` comes last so that it is destroyed before what it uses.
    test::TempFolder temp;
    const fs::path& folder = temp.path();
    fs::path previous;
    SimHost host;
    test::SimToneTimer toneTimer{host};
    test::FakeEngine engine{host};
    bool engineAvailable = true;
    bool soundDevice = true;
    Core core{host, toneTimer, {.settingsFile = (folder / "tarvika.ini").string()}};
    AppState& app = core.app;
    RuntimeState& runtimeState = core.runtimeState;
    SpeechState& speechState = core.speechState;
    EngineBinding& binding = core.engine;
    Runtime& runtime = core.runtime;
    Settings& settings = core.settings;
    WaveList& waves = core.waves;
    std::function<void()> program;
    MainMenu shown;
    int runs = 0, menuShows = 0;
    std::unique_ptr<MainFrame> frame_;
};

TEST_F(FrameFixture, StartUpWithoutSettingsAllowsVoiceExactlyWhenTheEngineIsThere)
{
    for (bool available : {true, false}) {
        engineAvailable = available;
        // A start may store voiceallowed, and a stored value could then decide the second pass in
        // place of the engine.
        fs::remove("tarvika.ini");
        frame_.reset();
        create();
        EXPECT_EQ(speechState.voiceallowed, available);
        EXPECT_FALSE(speechState.usesapi5);
        EXPECT_FALSE(speechState.engineready);
        EXPECT_EQ(frame().menu()[MenuItem::Voicesubmenu].enabled, available);
    }
}

TEST_F(FrameFixture, FirstStartWithoutEngineStoresVoiceNotAllowed)
{
    engineAvailable = false;
    create();
    std::ifstream in("tarvika.ini");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // The whole file is compared, so a first start must write this one entry and nothing else.
    EXPECT_EQ(text, "[voice]\nvoiceallowed=0\n");
    EXPECT_FALSE(frame().menu()[MenuItem::Voicesubmenu].enabled);
}

TEST_F(FrameFixture, SystemVoiceFromTheSettingsDisablesTheVoiceCommand)
{
    // The spelling is part of the test: section and key names match in any case, and the language
    // may be hexadecimal, 0x7D0 being 2000.
    std::ofstream("tarvika.ini") << "[VOICE]\nSapi5=1\nvoiceallowed=1\n[environment]\nlanguage=0x7D0\n";
    create();
    EXPECT_EQ(app.languagebase, 2000);
    EXPECT_TRUE(speechState.voiceallowed);
    EXPECT_TRUE(speechState.usesapi5);
    // The system voice is ready straight after start-up; without it, engineready stays false until
    // Start selects a voice.
    EXPECT_TRUE(speechState.engineready);
    EXPECT_TRUE(frame().menu()[MenuItem::usesapi5submenu].checked);
    EXPECT_FALSE(frame().menu()[MenuItem::Voicesubmenu].enabled);
}

TEST_F(FrameFixture, ReadOnlySettingsFolderIsReportedAndLaterStepsAreSkipped)
{
    { std::ofstream("ram.dat") << "\x07"; }
    // The folder can be read but not written, so storing the first settings fails. Permission bits
    // do not bind root, so this needs an ordinary user. Full rights come back before the first
    // ASSERT, which could leave the test early.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    create();
    fs::permissions(folder, fs::perms::owner_all);
    ASSERT_EQ(host.errors().size(), 1u);
    EXPECT_EQ(host.errors()[0], "Unable to write to " + (folder / "tarvika.ini").string());
    // The planted image begins with 7, so 0 here means that it was not loaded.
    EXPECT_EQ(runtime.basicpeek(0), 0) << "the memory image step did not run";
}

// When start-up stops before the image step, memory is empty while the file still holds a game.
// Exit and close, which otherwise both save, must then leave the file alone until a run has made
// the memory worth keeping.
TEST_F(FrameFixture, SavedGameSurvivesAStartThatCouldNotReadIt)
{
    std::string saved(RamImage::kSize, '\0');
    saved[262] = '3';
    std::ofstream("ram.dat", std::ios::binary) << saved;
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    create();
    fs::permissions(folder, fs::perms::owner_all);
    ASSERT_EQ(host.errors().size(), 1u) << "the settings file could not be created";

    EXPECT_EQ(frame().exitsubmenuClick(), ExitStep::CloseWindow);
    EXPECT_EQ(frame().FormClose(), CloseStep::Release);
    RamImage image;
    image.loadramimage();
    EXPECT_EQ(image.basicpeek(262), '3');

    // Once the program has run in this session, its own image is what Exit keeps.
    frame().StartsubmenuClick();
    frame().exitsubmenuClick();
    image.loadramimage();
    // The run put nothing at 262, so the 0 shows that the session's image has replaced the planted
    // '3'.
    EXPECT_EQ(image.basicpeek(262), 0);
}

TEST_F(FrameFixture, BrailleTableAndKeyNamesOfTheLanguageAreRead)
{
    // A leftover prefix, to show that loading a table clears it.
    core.input.brailleprefix = "#cap";
    std::ofstream("english.eky") << "97=ay\n";
    std::ofstream("tarvika.ini") << "[environment]\nlanguage=2000\n";
    create();
    EXPECT_TRUE(host.errors().empty());
    // The single character comes from czech.ebt, the one table in the folder, although the
    // language is English.
    EXPECT_EQ(core.input.brailletable.brlcharcount, 1);
    EXPECT_TRUE(core.input.brailleprefix.empty());
    ASSERT_NE(findkeyname(core.input.keynames, 'a'), nullptr);
    EXPECT_EQ(findkeyname(core.input.keynames, 'a')->name, "ay");

    fs::remove("english.eky");
    frame_.reset();
    create();
    ASSERT_EQ(host.errors().size(), 1u);
    // rfind() with position 0 can match at the start alone, so this compares the beginning of the
    // text and leaves the rest open.
    EXPECT_EQ(host.errors()[0].rfind("File not found", 0), 0u) << host.errors()[0];
}

TEST_F(FrameFixture, SoundBankIsLoadedAtStartUp)
{
    EXPECT_FALSE(create().endProcess);
    // The bank stores "beep"; finding "BEEP" shows that names are matched without regard to case.
    EXPECT_NO_THROW(waves.find("BEEP"));
    EXPECT_TRUE(host.errors().empty());
}

TEST_F(FrameFixture, MissingSoundBankEndsTheProcessWithItsMessage)
{
    fs::remove("sounds.dat");
    std::ofstream("tarvika.ini") << "[environment]\nlanguage=2000\n";
    EXPECT_TRUE(create().endProcess);
    // The text is English because the settings are read before the bank is looked for. A missing
    // bank comes as a message and ends the process, unlike a damaged one, which is reported as an
    // error.
    EXPECT_EQ(host.messages(), std::vector<std::string>{"Can't find the file sounds.dat"});
}

TEST_F(FrameFixture, AudioDeviceFailureIsReportedAndTheBankIsNotLoaded)
{
    soundDevice = false;
    EXPECT_FALSE(create().endProcess);
    EXPECT_EQ(host.errors(), std::vector<std::string>{"OpenAL cannot be initialized"});
    // Nothing was loaded, so even a name that is in the bank file is not found.
    EXPECT_THROW(waves.find("beep"), std::runtime_error);
}

TEST_F(FrameFixture, DamagedSoundBankIsReported)
{
    std::ofstream("sounds.dat", std::ios::binary) << "\xff\x0a\x00junk";
    create();
    ASSERT_EQ(host.errors().size(), 1u);
    EXPECT_NE(host.errors()[0].find("sounds.dat"), std::string::npos) << host.errors()[0];
}

TEST_F(FrameFixture, StartRunsTheProgramPrintsReadyAndEnablesTheMenuAgain)
{
    create();
    // These checks run during the run itself. Exit and the braille keyboard must stay available
    // there, while commands that would start another run or change settings are disabled.
    program = [this] {
        EXPECT_TRUE(frame().running());
        for (MenuItem item : {MenuItem::Startsubmenu, MenuItem::opensubmenu, MenuItem::soundssubmenu,
                              MenuItem::environmentsubmenu,
                              MenuItem::Voicesubmenu, MenuItem::usesapi5submenu, MenuItem::helpmenu})
            EXPECT_FALSE(frame().menu()[item].enabled);
        for (MenuItem item : {MenuItem::Programmenu, MenuItem::exitsubmenu, MenuItem::settingsmenu,
                              MenuItem::braillekeyboarditem})
            EXPECT_TRUE(frame().menu()[item].enabled);
        EXPECT_TRUE(app.programstarted);
        runtime.printtext("game", 0);
    };
    frame().StartsubmenuClick();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(frame().running());
    EXPECT_TRUE(frame().menu()[MenuItem::helpmenu].enabled);
    EXPECT_EQ(engine.selectedVoice, 0);
    EXPECT_TRUE(speechState.engineready);
    EXPECT_EQ(engine.texts, (std::vector<std::string>{"game", "hotovo"}));
    EXPECT_EQ(runtimeState.screen.line(1).substr(0, 6), "hotovo");
    EXPECT_EQ(host.now(), 100) << "both texts were spoken to their end";

    // A second run continues below the first.
    program = nullptr;
    frame().StartsubmenuClick();
    EXPECT_EQ(runtimeState.screen.line(2).substr(0, 6), "hotovo");
}

TEST_F(FrameFixture, RunShowsTheMenuAtOnceAndGivesTheVoiceCommandBackAsItWas)
{
    std::ofstream("tarvika.ini") << "[voice]\nvoiceallowed=0\n";
    create();
    ASSERT_FALSE(frame().menu()[MenuItem::Voicesubmenu].enabled);
    // Reads the menu given to the view, not the frame's own, to prove that it was shown before the
    // program began. Voice was off beforehand and must not be switched on by a general
    // re-enabling.
    program = [this] { EXPECT_FALSE(shown[MenuItem::Startsubmenu].enabled) << "disabled while the program runs"; };
    frame().StartsubmenuClick();
    EXPECT_TRUE(shown[MenuItem::Startsubmenu].enabled);
    EXPECT_FALSE(shown[MenuItem::Voicesubmenu].enabled);
}

TEST_F(FrameFixture, ReadyComesInTheCurrentLanguage)
{
    create();
    // Changed after start-up, so the ready text must be chosen when it is printed.
    app.languagebase = 2000;
    frame().StartsubmenuClick();
    EXPECT_EQ(runtimeState.screen.line(0).substr(0, 5), "ready");
}

TEST_F(FrameFixture, ErrorInARunLeavesTheItemsDisabledButExitWorks)
{
    create();
    program = [] { throw BasicError("'$G' is not a valid integer value"); };
    // The exception leaves Start before its closing steps, and the wrapper turns it into an error
    // box. The frame therefore still counts as running, which is why Exit answers ReleaseAndEnd
    // and not CloseWindow.
    runReportingErrors(host, [this] { frame().StartsubmenuClick(); });
    ASSERT_EQ(host.errors(), std::vector<std::string>{"'$G' is not a valid integer value"});
    EXPECT_TRUE(frame().running());
    EXPECT_TRUE(runtimeState.screen.line(0).empty()) << "no ready after an error";

    EXPECT_EQ(frame().exitsubmenuClick(), ExitStep::ReleaseAndEnd);
    EXPECT_TRUE(fs::exists("ram.dat"));
}

TEST_F(FrameFixture, ExitWhileIdleSavesAndClosesTheWindow)
{
    create();
    runtime.basicpoke(262, 5);
    EXPECT_EQ(frame().exitsubmenuClick(), ExitStep::CloseWindow);
    EXPECT_EQ(fs::file_size("ram.dat"), 65536u);
    // Removing the file between the two steps proves that FormClose() writes the image itself and
    // does not rely on the save made by Exit.
    fs::remove("ram.dat");
    EXPECT_EQ(frame().FormClose(), CloseStep::Release);
    EXPECT_EQ(fs::file_size("ram.dat"), 65536u) << "closing the window saves it once more";

    RamImage saved;
    saved.loadramimage();
    EXPECT_EQ(saved.basicpeek(262), 5);
}

TEST_F(FrameFixture, ClosingDuringARunSavesAndEndsAtOnce)
{
    create();
    // Starts at the value the test does not expect, so the result must come from the call made
    // inside the run.
    CloseStep step = CloseStep::Release;
    program = [&] { step = frame().FormClose(); };
    frame().StartsubmenuClick();
    EXPECT_EQ(step, CloseStep::ReleaseAndEnd);
    EXPECT_TRUE(fs::exists("ram.dat"));
}

TEST_F(FrameFixture, StartUpLoadsTheMemoryImage)
{
    {
        std::ofstream out("ram.dat", std::ios::binary);
        out << "\x01\x02\x03";
    }
    create();
    // Address 2 is the third byte. The file has three bytes, so an image shorter than the full
    // 65536 is accepted.
    EXPECT_EQ(runtime.basicpeek(2), 3);
}

TEST_F(FrameFixture, UnreadableMemoryImageIsReportedAndStartUpGoesOn)
{
    // A folder of that name exists but cannot be read as a file, which makes the load fail without
    // touching permissions.
    fs::create_directory("ram.dat");
    create();
    EXPECT_EQ(host.errors().size(), 1u);
    EXPECT_TRUE(speechState.voiceallowed) << "steps before the failing one took effect";
}

TEST_F(FrameFixture, DataFileIsHeldOpenDuringTheRun)
{
    create();
    { std::ofstream("data.dta") << "data"; }
    program = [] {
        int open = 0;
        // On Linux this folder has a link for each open descriptor of the process. The stream that
        // wrote the file was closed by its block, so the one match is the descriptor held for the
        // run. Links that cannot be read are passed over through the error code.
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
            std::error_code ignored;
            if (fs::read_symlink(entry, ignored).filename() == "data.dta") ++open;
        }
        EXPECT_EQ(open, 1);
    };
    frame().StartsubmenuClick();
    EXPECT_FALSE(frame().running());
}

TEST_F(FrameFixture, BrailleKeyboardCommandRisesForOnFallsForOffAndIsStoredAtOnce)
{
    create();
    test::ToneLogPort port;
    // Replaces the loaded bank with one tone sound on a logging port, as the fixture's own device
    // is null and would record nothing.
    waves.load({{"snd13", true, 0, {}}}, &port);
    const auto settingsText = [&] {
        std::ifstream in(folder / "tarvika.ini");
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    frame().braillekeyboarditemClick();
    ASSERT_EQ(port.tones.size(), 2u);
    // Cross-multiplying checks the ratio without fixing the pitch: the first tone is to the second
    // as 400 to 600, a rise. Switching off must give 600 to 400.
    EXPECT_EQ(port.tones[0] * 600, port.tones[1] * 400);
    EXPECT_TRUE(core.input.braillemode);
    EXPECT_TRUE(shown[MenuItem::braillekeyboarditem].checked);
    EXPECT_NE(settingsText().find("braillekeys=1"), std::string::npos) << settingsText();

    port.tones.clear();
    frame().braillekeyboarditemClick();
    ASSERT_EQ(port.tones.size(), 2u);
    EXPECT_EQ(port.tones[0] * 400, port.tones[1] * 600);
    EXPECT_FALSE(core.input.braillemode);
    EXPECT_FALSE(shown[MenuItem::braillekeyboarditem].checked);
    EXPECT_NE(settingsText().find("braillekeys=0"), std::string::npos) << settingsText();
}

}  // namespace
}  // namespace tarvika
