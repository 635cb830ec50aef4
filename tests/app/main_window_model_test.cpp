/*
 * Runs a main window model through start-up, program runs, exit, close and the braille keyboard
 * command with no real window, engine or sound device. The fixture plays the outside world: the
 * model calls it to set up speech and sound, show the menu and run the program, and it records
 * those calls. Start-up has two stages, FormCreate() and then windowShown(), and trouble with the
 * audio output is held back until the second. Tests plant files first, start the model, then
 * compare the core's state, the files on disk and the host's boxes, whose texts are in
 * Windows-1250.
 */
#include "app/core.h"
#include "app/main_window_model.h"
#include "app/window_caption.h"
#include "fake_engines.h"
#include "sim_tone_timer.h"
#include "temp_folder.h"
#include "messages/user_error.h"
#include "runtime/basic_error.h"
#include "sound/bank/riff_wave.h"
#include "sound/bank/sound_bank_file.h"

#include "text/cp1250.h"
#include "tone_log_port.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tarvika {
namespace {

namespace fs = std::filesystem;

// The path is cut at its first dot, wherever that is, and the last name before the cut is used:
// "/tmp/a.b/c.d/tarvika" becomes "/tmp/a" and gives "a". A name without a dot is kept whole.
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

// Runs the model in a folder of its own, with a fake engine on simulated time. The fixture stands
// for the window and the application: it counts what the model asks of them.
struct MainWindowModelFixture : ::testing::Test, EngineSetup, MenuView, BuiltInProgram {
    // Data files are opened by bare names, so the working directory has to be this folder before
    // the model starts. The sound bank, braille table and key names are the least a start without
    // boxes needs in the default language.
    MainWindowModelFixture()
    {
        previous = fs::current_path();
        fs::current_path(folder);
        writeSoundBank();
        std::ofstream("czech.ebt") << "[prefixes]\n#cap=6\n[characters]\na=1\n";
        std::ofstream("czech.eky") << "97=a\n";
    }
    // Writes a bank with one short sound, "beep". The qualified call reaches the free function;
    // unqualified, the name would mean this member.
    static void writeSoundBank()
    {
        const std::int16_t samples[] = {0, 1000, 0, -1000};
        const auto bank = tarvika::writeSoundBank({{"beep", false, 0, writeRiffWave16(samples, 22050)}});
        std::ofstream("sounds.dat", std::ios::binary).write(reinterpret_cast<const char*>(bank.data()),
                                                             static_cast<std::streamsize>(bank.size()));
    }

    // Leaves the folder while `temp` still exists, as members are destroyed after this body.
    ~MainWindowModelFixture() override
    {
        fs::current_path(previous);
    }

    // Null means that no engine is installed. Each start-up asks again, so changing the flag
    // affects the next create().
    void setupSpeechEngine() override { binding.setup(engineAvailable ? &engine : nullptr); }
    SoundPort* openSoundDevice() override
    {
        // The error carries a message id and not a finished text, so the box can be worded in the
        // session's language.
        if (!soundDevice) throw UserError({MessageId::OpenAlNoDevice, {}});
        // No port, yet no failure either: the bank is loaded and sounds can be looked up.
        return nullptr;
    }
    void showMenu(const MainMenu& menu) override
    {
        // Keeps a copy, so `shown` is what the view was last given and can differ from the model's
        // own menu if a change was not passed on.
        shown = menu;
        ++menuShows;
    }
    // Start calls this directly and waits for it, so `program` can look at the model during a run.
    // Left empty, the run ends immediately.
    void run() override
    {
        ++runs;
        if (program) program();
    }

    // The fixture serves as all three interfaces, hence the three `*this`. After `model_.reset()`
    // the next call builds a new model over the same core and host, so core state and recorded
    // boxes carry over from the earlier start.
    MainWindowModel& model()
    {
        if (!model_) model_ = std::make_unique<MainWindowModel>(core, *this, *this, *this);
        return *model_;
    }

    // The window's creation and, unless the process must end, the window coming up.
    StartupOutcome create()
    {
        const StartupOutcome outcome = model().FormCreate("/opt/tarvika");
        // A start that must end the process never reaches the shown window, so the second stage is
        // skipped.
        if (!outcome.endProcess) model().windowShown();
        return outcome;
    }

    // Keep this order: later members take references to earlier ones, from `temp` through `host`
    // to `core`, and the references after `core` are shortcuts into it. The model is declared last
    // and so destroyed first.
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
    std::unique_ptr<MainWindowModel> model_;
};

TEST_F(MainWindowModelFixture, StartUpWithoutSettingsAllowsVoiceExactlyWhenTheEngineIsThere)
{
    for (bool available : {true, false}) {
        engineAvailable = available;
        // Without this a voiceallowed entry stored by an earlier start could decide the outcome in
        // place of the engine.
        fs::remove("tarvika.ini");
        model_.reset();
        create();
        EXPECT_EQ(speechState.voiceallowed, available);
        EXPECT_FALSE(speechState.useSystemVoice);
        EXPECT_FALSE(speechState.engineready);
        EXPECT_EQ(model().menu()[MenuItem::Voice].enabled, available);
    }
}

TEST_F(MainWindowModelFixture, FirstStartWithoutEngineStoresVoiceNotAllowed)
{
    engineAvailable = false;
    create();
    std::ifstream in("tarvika.ini");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // Comparing the complete text also shows that no other setting is written on a first start.
    EXPECT_EQ(text, "[voice]\nvoiceallowed=0\n");
    EXPECT_FALSE(model().menu()[MenuItem::Voice].enabled);
}

TEST_F(MainWindowModelFixture, SystemVoiceFromTheSettingsDisablesTheVoiceCommand)
{
    // Mixed-case section and key names and a hexadecimal number must be understood; 0x7D0 is 2000.
    std::ofstream("tarvika.ini") << "[VOICE]\nSapi5=1\nvoiceallowed=1\n[environment]\nlanguage=0x7D0\n";
    // Stops after the first stage, so the checks describe the state before the window comes up.
    model().FormCreate("/opt/tarvika");
    EXPECT_EQ(app.languagebase, 2000);
    EXPECT_TRUE(speechState.voiceallowed);
    EXPECT_TRUE(speechState.useSystemVoice);
    EXPECT_TRUE(speechState.engineready);
    EXPECT_TRUE(model().menu()[MenuItem::UseSystemVoice].checked);
    EXPECT_FALSE(model().menu()[MenuItem::Voice].enabled);
}

TEST_F(MainWindowModelFixture, ReadOnlySettingsFolderIsReportedAndLaterStepsAreSkipped)
{
    { std::ofstream("ram.dat") << "\x07"; }
    // Takes away the right to write, so the first settings cannot be stored. An ordinary user is
    // needed, since root is not held by these bits. The rights are restored before the ASSERT,
    // which may leave the test at once.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    create();
    fs::permissions(folder, fs::perms::owner_all);
    ASSERT_EQ(host.errors().size(), 1u);
    // With no stored language the box comes in Czech, the default.
    EXPECT_EQ(host.errors()[0], "Do souboru " + (folder / "tarvika.ini").string() + " nelze zapisovat");
    // The file's first byte is 7; reading 0 shows that memory was left as it was.
    EXPECT_EQ(runtime.basicpeek(0), 0) << "the memory image step did not run";
}

// The failed start never read the image, so memory is blank while the file holds a game. Leaving
// the program must not write that blank memory over it. After a run the memory is the session's
// own, and saving resumes.
TEST_F(MainWindowModelFixture, SavedGameSurvivesAStartThatCouldNotReadIt)
{
    std::string saved(RamImage::kSize, '\0');
    // One recognisable byte is enough to tell the old image from a blank one.
    saved[262] = '3';
    std::ofstream("ram.dat", std::ios::binary) << saved;
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    create();
    fs::permissions(folder, fs::perms::owner_all);
    ASSERT_EQ(host.errors().size(), 1u) << "the settings file could not be created";

    EXPECT_EQ(model().exitClick(), ExitStep::CloseWindow);
    EXPECT_EQ(model().FormClose(), CloseStep::Release);
    RamImage image;
    image.loadramimage();
    EXPECT_EQ(image.basicpeek(262), '3');

    // Once the program has run in this session, its own image is what Exit keeps.
    model().startClick();
    model().exitClick();
    image.loadramimage();
    // The old '3' is gone because the run wrote nothing at this address and Exit saved its image.
    EXPECT_EQ(image.basicpeek(262), 0);
}

TEST_F(MainWindowModelFixture, BrailleTableAndKeyNamesOfTheLanguageAreRead)
{
    // Planted so that the empty prefix below can be put down to the loading of the table.
    core.input.brailleprefix = "#cap";
    std::ofstream("english.eky") << "97=ay\n";
    std::ofstream("tarvika.ini") << "[environment]\nlanguage=2000\n";
    create();
    EXPECT_TRUE(host.errors().empty());
    // Only czech.ebt is in the folder, so its one character is in use although the session is
    // English.
    EXPECT_EQ(core.input.brailletable.brlcharcount, 1);
    EXPECT_TRUE(core.input.brailleprefix.empty());
    ASSERT_NE(findkeyname(core.input.keynames, 'a'), nullptr);
    EXPECT_EQ(findkeyname(core.input.keynames, 'a')->name, "ay");

    // Without the key names of the language, the second start brings one box. Its text is checked
    // from the beginning, as rfind() is limited to position 0.
    fs::remove("english.eky");
    model_.reset();
    create();
    ASSERT_EQ(host.errors().size(), 1u);
    EXPECT_EQ(host.errors()[0].rfind("File not found", 0), 0u) << host.errors()[0];
}

TEST_F(MainWindowModelFixture, SoundBankIsLoadedAtStartUp)
{
    EXPECT_FALSE(create().endProcess);
    // The stored name is "beep", so the lookup ignores case.
    EXPECT_NO_THROW(waves.find("BEEP"));
    EXPECT_TRUE(host.errors().empty());
}

TEST_F(MainWindowModelFixture, MissingSoundBankEndsTheProcessWithItsMessage)
{
    fs::remove("sounds.dat");
    std::ofstream("tarvika.ini") << "[environment]\nlanguage=2000\n";
    EXPECT_TRUE(create().endProcess);
    // The wording follows the language in the settings, which must therefore be read before the
    // bank is looked for. This goes out as a message, not as an error, and create() skips
    // windowShown().
    EXPECT_EQ(host.messages(), std::vector<std::string>{"Can't find the file sounds.dat"});
}

// No audio output: one box, once the window is up, and the program goes on with the screen.
TEST_F(MainWindowModelFixture, WithoutAudioOutputOneBoxComesAfterTheWindowAndTheRestStartsUp)
{
    soundDevice = false;
    engineAvailable = false;  // the engine speaks through the audio output
    std::ofstream("tarvika.ini") << "[environment]\nlanguage=2000\n[Voice]\nperson=slovak\n";
    std::ofstream("english.eky") << "97=ay\n";
    // The two stages are called one by one here, since the point is what happens between them: the
    // failure is noted in the first and told in the second.
    EXPECT_FALSE(model().FormCreate("/opt/tarvika").endProcess);
    EXPECT_TRUE(host.errors().empty()) << "no box before the window exists";
    model().windowShown();
    EXPECT_EQ(host.errors(), std::vector<std::string>{"No audio output could be opened. The program runs with the "
                                                      "screen alone, without speech or sounds. Reason: OpenAL "
                                                      "cannot be initialized: no audio output device"});
    // Without a port the sounds are not prepared for playing, yet the bank is loaded, so a program
    // that looks up a sound still finds it.
    EXPECT_FALSE(waves.prepared());
    EXPECT_NO_THROW(waves.find("beep"));
    EXPECT_EQ(core.input.brailletable.brlcharcount, 1);
    ASSERT_NE(findkeyname(core.input.keynames, 'a'), nullptr);

    // The stored voice cannot be checked without the engine: Start runs and keeps it.
    model().startClick();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(host.messages().empty());
    // The stored voice name must survive the run, and no message may complain about it.
    EXPECT_EQ(settings.readVoiceSettings().person, "slovak");
}

TEST_F(MainWindowModelFixture, DamagedSoundBankIsReported)
{
    std::ofstream("sounds.dat", std::ios::binary) << "\xff\x0a\x00junk";
    create();
    ASSERT_EQ(host.errors().size(), 1u);
    EXPECT_NE(host.errors()[0].find("sounds.dat"), std::string::npos) << host.errors()[0];
}

// What goes wrong at start-up is told in the language of the captions, with no English inside;
// the English session keeps its texts.
TEST_F(MainWindowModelFixture, StartUpProblemsAreToldInTheInterfaceLanguage)
{
    const struct {
        int base;
        std::vector<std::string> told;  // UTF-8; an English text is compared up to its detail
    } cases[] = {
        {1000,
         {"Nelze otevřít žádný zvukový výstup. Program poběží jen s obrazovkou, bez řeči a zvuků. Důvod: není k "
          "dispozici zvukový server ani zvukové zařízení",
          "Soubor sounds.dat je poškozený."}},
        {3000,
         {"Nie je možné otvoriť žiadny zvukový výstup. Program bude bežať len s obrazovkou, bez reči a zvukov. Dôvod: "
          "nie je k dispozícii zvukový server ani zvukové zariadenie",
          "Súbor sounds.dat je poškodený."}},
        {2000,
         {"No audio output could be opened. The program runs with the screen alone, without speech or sounds. "
          "Reason: OpenAL cannot be initialized: no audio output device",
          "sounds.dat is damaged: "}},
    };
    // Two problems at once: the missing output and the damaged bank each bring a box, in that
    // order, which shows that the first does not stop the second from being found.
    soundDevice = false;
    engineAvailable = false;
    std::ofstream("sounds.dat", std::ios::binary) << "\xff\x0a\x00junk";
    for (const auto& c : cases) {
        // Opening the stream empties the file, so each pass leaves a single language entry.
        std::ofstream("tarvika.ini") << "[environment]\nlanguage=" << c.base << "\n";
        // The host outlives the models and keeps the boxes of earlier passes, so the count before
        // the start marks where this pass begins.
        const std::size_t before = host.errors().size();
        model_.reset();
        create();
        ASSERT_EQ(host.errors().size() - before, c.told.size()) << c.base;
        for (std::size_t i = 0; i < c.told.size(); ++i) {
            const std::string told = cp1250ToUtf8(host.errors()[before + i]);
            // Only English texts are cut to the expected length: "sounds.dat is damaged: "
            // compares 23 characters and ignores the detail after them. For the others npos keeps
            // the whole text, so an English detail added at the end would fail.
            EXPECT_EQ(told.substr(0, c.base == 2000 ? c.told[i].size() : std::string::npos), c.told[i]) << c.base;
        }
    }
}

// A braille table that gives the six keys nothing to type is told once; the key names still load.
TEST_F(MainWindowModelFixture, BrailleTableThatTypesNothingIsToldOnce)
{
    const struct {
        const char* table;
        bool told;
    } cases[] = {
        {"", true},
        {"[prefixes]\n#cap=6\n", true},
        {"[characters]\na=17\nb=21\nc=\n=1\n", true},  // no chord of the six keys, or no text
        {"[#cap]\nA=1\n", true},                       // under a prefix only
        {"\xEF\xBB\xBF\x00\x01garbage\n", true},
        {"[characters]\na=1\n", false},
    };
    // Each pass starts a new model over the same core. The good table comes last, after five that
    // were reported, so it also shows that an earlier complaint is not repeated.
    for (const auto& c : cases) {
        std::ofstream("czech.ebt", std::ios::binary) << c.table;
        const std::size_t before = host.errors().size();
        model_.reset();
        create();
        // Takes just the boxes added by this start, so the comparison proves that there is exactly
        // one and not merely that the text occurs.
        const std::vector<std::string> told(host.errors().begin() + static_cast<std::ptrdiff_t>(before),
                                            host.errors().end());
        if (c.told) {
            // The expected text is written in UTF-8 and converted, because the host receives
            // Windows-1250.
            EXPECT_EQ(told, std::vector<std::string>{utf8ToCp1250(
                                "Soubor czech.ebt neobsahuje žádné znaky Braillova písma, braillská klávesnice proto "
                                "nic nenapíše.")})
                << c.table;
        } else {
            EXPECT_TRUE(told.empty()) << c.table;
        }
        // The key names must be there in either case: the complaint about the table does not stop
        // the step that loads them.
        EXPECT_NE(findkeyname(core.input.keynames, 'a'), nullptr) << c.table;
    }
}

TEST_F(MainWindowModelFixture, StartRunsTheProgramPrintsReadyAndEnablesTheMenuAgain)
{
    create();
    // The checks sit inside the program because the items are enabled again once Start returns.
    // Exit and the braille keyboard stay usable during a run.
    program = [this] {
        EXPECT_TRUE(model().running());
        for (MenuItem item : {MenuItem::Start, MenuItem::Open, MenuItem::Sounds,
                              MenuItem::Environment,
                              MenuItem::Voice, MenuItem::UseSystemVoice, MenuItem::HelpMenu})
            EXPECT_FALSE(model().menu()[item].enabled);
        for (MenuItem item : {MenuItem::ProgramMenu, MenuItem::Exit, MenuItem::SettingsMenu,
                              MenuItem::BrailleKeyboard})
            EXPECT_TRUE(model().menu()[item].enabled);
        EXPECT_TRUE(app.programstarted);
        runtime.printtext("game", 0);
    };
    model().startClick();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(model().running());
    EXPECT_TRUE(model().menu()[MenuItem::HelpMenu].enabled);
    EXPECT_EQ(engine.selectedVoice, 0);
    EXPECT_TRUE(speechState.engineready);
    // "game" comes from the program and "hotovo" is the ready text in the default Czech; both go
    // to the engine as well as to the screen.
    EXPECT_EQ(engine.texts, (std::vector<std::string>{"game", "hotovo"}));
    EXPECT_EQ(runtimeState.screen.line(1).substr(0, 6), "hotovo");
    EXPECT_EQ(host.now(), 100) << "both texts were spoken to their end";

    // A second run continues below the first.
    program = nullptr;
    model().startClick();
    EXPECT_EQ(runtimeState.screen.line(2).substr(0, 6), "hotovo");
}

TEST_F(MainWindowModelFixture, RunShowsTheMenuAtOnceAndGivesTheVoiceCommandBackAsItWas)
{
    // Voice is disabled before the run, so enabling the items afterwards without regard to their
    // earlier state would fail the last check.
    std::ofstream("tarvika.ini") << "[voice]\nvoiceallowed=0\n";
    create();
    ASSERT_FALSE(model().menu()[MenuItem::Voice].enabled);
    program = [this] { EXPECT_FALSE(shown[MenuItem::Start].enabled) << "disabled while the program runs"; };
    model().startClick();
    EXPECT_TRUE(shown[MenuItem::Start].enabled);
    EXPECT_FALSE(shown[MenuItem::Voice].enabled);
}

TEST_F(MainWindowModelFixture, ReadyComesInTheCurrentLanguage)
{
    create();
    // The language changes after start-up, which shows that the ready text is looked up when it is
    // printed.
    app.languagebase = 2000;
    model().startClick();
    EXPECT_EQ(runtimeState.screen.line(0).substr(0, 5), "ready");
}

TEST_F(MainWindowModelFixture, ErrorInARunLeavesTheItemsDisabledButExitWorks)
{
    create();
    program = [] { throw BasicError("'$G' is not a valid integer value"); };
    // The error passes out of Start and is put into a box by the wrapper. What Start does after a
    // normal run is skipped: no ready text, and the model still counts as running, so Exit answers
    // ReleaseAndEnd.
    runReportingErrors(host, app.languagebase, [this] { model().startClick(); });
    ASSERT_EQ(host.errors(), std::vector<std::string>{"'$G' is not a valid integer value"});
    EXPECT_TRUE(model().running());
    EXPECT_TRUE(runtimeState.screen.line(0).empty()) << "no ready after an error";

    EXPECT_EQ(model().exitClick(), ExitStep::ReleaseAndEnd);
    EXPECT_TRUE(fs::exists("ram.dat"));
}

TEST_F(MainWindowModelFixture, ExitWhileIdleSavesAndClosesTheWindow)
{
    create();
    runtime.basicpoke(262, 5);
    EXPECT_EQ(model().exitClick(), ExitStep::CloseWindow);
    EXPECT_EQ(fs::file_size("ram.dat"), 65536u);
    // With the first save removed, the file checked next can only come from FormClose().
    fs::remove("ram.dat");
    EXPECT_EQ(model().FormClose(), CloseStep::Release);
    EXPECT_EQ(fs::file_size("ram.dat"), 65536u) << "closing the window saves it once more";

    RamImage saved;
    saved.loadramimage();
    EXPECT_EQ(saved.basicpeek(262), 5);
}

TEST_F(MainWindowModelFixture, ClosingDuringARunSavesAndEndsAtOnce)
{
    create();
    // Preset to the other answer, so that a run in which FormClose() was not called would fail.
    CloseStep step = CloseStep::Release;
    program = [&] { step = model().FormClose(); };
    model().startClick();
    EXPECT_EQ(step, CloseStep::ReleaseAndEnd);
    EXPECT_TRUE(fs::exists("ram.dat"));
}

TEST_F(MainWindowModelFixture, StartUpLoadsTheMemoryImage)
{
    {
        std::ofstream out("ram.dat", std::ios::binary);
        out << "\x01\x02\x03";
    }
    create();
    // Byte 2 of a three-byte file: a short image is loaded as far as it goes.
    EXPECT_EQ(runtime.basicpeek(2), 3);
}

TEST_F(MainWindowModelFixture, UnreadableMemoryImageIsReportedAndStartUpGoesOn)
{
    // A folder in place of the file exists but cannot be read, so the image step fails whatever
    // the user's rights are.
    fs::create_directory("ram.dat");
    create();
    // One box, and the voice setting made before the failure is kept.
    EXPECT_EQ(host.errors().size(), 1u);
    EXPECT_TRUE(speechState.voiceallowed) << "steps before the failing one took effect";
}

TEST_F(MainWindowModelFixture, DataFileIsHeldOpenDuringTheRun)
{
    create();
    { std::ofstream("data.dta") << "data"; }
    program = [] {
        int open = 0;
        // Linux lists the process's open descriptors here as links to their files. The writer
        // above is already closed, so one match means that the run holds the file open exactly
        // once. The error code lets unreadable links be skipped.
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
            std::error_code ignored;
            if (fs::read_symlink(entry, ignored).filename() == "data.dta") ++open;
        }
        EXPECT_EQ(open, 1);
    };
    model().startClick();
    EXPECT_FALSE(model().running());
}

TEST_F(MainWindowModelFixture, BrailleKeyboardCommandRisesForOnFallsForOffAndIsStoredAtOnce)
{
    create();
    test::ToneLogPort port;
    // Swaps the bank for a single tone sound with a port that logs, since the fixture opens no
    // device of its own.
    waves.load({{"snd13", true, 0, {}}}, &port);
    // Reads the file again at each call, so a check right after a click shows that the setting was
    // stored then and not at exit.
    const auto settingsText = [&] {
        std::ifstream in(folder / "tarvika.ini");
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    model().brailleKeyboardClick();
    ASSERT_EQ(port.tones.size(), 2u);
    // Equal products mean a ratio of 400 to 600 whatever the base pitch is, so the second tone is
    // higher. For switching off the factors are exchanged and the tones fall.
    EXPECT_EQ(port.tones[0] * 600, port.tones[1] * 400);
    EXPECT_TRUE(core.input.braillemode);
    EXPECT_TRUE(shown[MenuItem::BrailleKeyboard].checked);
    EXPECT_NE(settingsText().find("braillekeys=1"), std::string::npos) << settingsText();

    // The log has to be emptied, or the count of two and the index 0 below would take in the first
    // click's tones.
    port.tones.clear();
    model().brailleKeyboardClick();
    ASSERT_EQ(port.tones.size(), 2u);
    EXPECT_EQ(port.tones[0] * 400, port.tones[1] * 600);
    EXPECT_FALSE(core.input.braillemode);
    EXPECT_FALSE(shown[MenuItem::BrailleKeyboard].checked);
    EXPECT_NE(settingsText().find("braillekeys=0"), std::string::npos) << settingsText();
}

}  // namespace
}  // namespace tarvika
