/*
 * Drives the voice dialog, its settings file and its announcements with a fake engine that logs
 * what it is told. The dialog fills its list from the engine, selects a voice, probes the ranges
 * into the track bars, and turns a bar's move into a tag for the engine and, while active, spoken
 * text. voiceClick runs the whole round: open on the stored or default voice, show the window,
 * then store on OK or leave the file alone on Cancel. The tests compare the engine's log, tags and
 * spoken texts and the file's exact contents.
 */
#include "speech/announcer.h"
#include "speech/voice_model.h"

#include "fake_engines.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace tarvika {
namespace {

// An engine whose attributes clamp to ranges the test gives; every call is logged.
class RangedEngine final : public TtsEngine {
public:
    // A value set outside low to high lands on the nearer end, which lets the dialog find a range
    // by setting extremes and reading them back.
    struct Range {
        std::uint32_t low, high, value;
        bool implemented = true;
    };

    bool available() const override { return true; }
    std::vector<std::string> voices() const override { return names; }
    void select(std::size_t index) override { log.push_back("select " + std::to_string(index)); }
    // Only noted: this engine never sends a start or end notice, so a test that needs
    // engineSpeaking sets it itself.
    void registerSink(TtsNotifySink* sink) override { log.push_back(sink ? "register" : "unregister"); }
    void textData(const std::string& text) override { spoken.push_back(text); }
    void audioReset() override { ++resets; }
    void inject(const std::string& tag) override { tags.push_back(tag); }

    bool speedGet(std::uint32_t& v) override { return get(speed, v); }
    bool speedSet(std::uint32_t v) override { return set(speed, v); }
    // Goes through a wider variable because get works on 32 bits. When the pitch is not
    // implemented, v becomes 0, whereas speedGet and volumeGet leave theirs untouched.
    bool pitchGet(std::uint16_t& v) override
    {
        std::uint32_t wide = 0;
        const bool ok = get(pitch, wide);
        v = static_cast<std::uint16_t>(wide);
        return ok;
    }
    bool pitchSet(std::uint16_t v) override { return set(pitch, v); }
    bool volumeGet(std::uint32_t& v) override { return get(volume, v); }
    bool volumeSet(std::uint32_t v) override { return set(volume, v); }

    std::vector<std::string> names{"Adam", "Jakub", "Eva"};
    // The volume is a 16-bit value whose high byte the bar shows: 0x8000 / 256 = 128, and 0xFFFF
    // gives 255.
    Range speed{50, 300, 120}, pitch{0, 99, 50}, volume{0, 0xFFFF, 0x8000};
    std::vector<std::string> log, spoken, tags;
    int resets = 0;

private:
    static bool get(const Range& r, std::uint32_t& v)
    {
        if (r.implemented) v = r.value;
        return r.implemented;
    }
    static bool set(Range& r, std::uint32_t v)
    {
        if (r.implemented) r.value = std::clamp(v, r.low, r.high);
        return r.implemented;
    }
};

// Plays the user: whileShown acts while the dialog is up, ok is the button that closes it, and
// shows counts the openings, so that a refusal can be told from a Cancel.
class Window final : public ModalDialog {
public:
    bool showModal() override
    {
        ++shows;
        if (whileShown) whileShown();
        return ok;
    }
    std::function<void()> whileShown;
    bool ok = true;
    int shows = 0;
};

// The engine is set up but not selected, so engineready is still false when a test begins.
// FormCreate fills the list; selectvoice, or a call that leads to it, makes the selection.
// voiceallowed is set here, but FormCreate can change it from the file.
struct VoiceModelFixture : ::testing::Test {
    VoiceModelFixture()
    {
        state.voiceallowed = true;
        binding.setup(&engine);
    }

    // The whole file as it stands; a file that does not exist reads as an empty string too.
    std::string ini() const
    {
        std::ifstream in(folder.file("t.ini"));
        return {std::istreambuf_iterator<char>(in), {}};
    }

    test::TempFolder folder;
    SimHost host;
    SpeechState state;
    RangedEngine engine;
    EngineBinding binding{state};
    Speech speech{state, host, binding};
    Settings settings{folder.file("t.ini")};
    int languagebase = 2000;
    ScreenReader reader;
    VoiceModel dialog{{state, binding, speech, settings, languagebase, host, reader}};
};

TEST_F(VoiceModelFixture, FillChoosesJakubOnlyWhenSpelledExactly)
{
    dialog.FormCreate();
    EXPECT_EQ(dialog.voicelist(), engine.names);
    EXPECT_EQ(dialog.itemIndex(), 1);
    EXPECT_EQ(binding.selectedMode()->position, 1u);

    // Exact spelling counts for the default: jakub is no match, so the first entry is taken. A
    // stored name, by contrast, is matched regardless of case.
    engine.names = {"Adam", "jakub", "Eva"};
    dialog.fillvoicelist();
    EXPECT_EQ(dialog.itemIndex(), 0);
    EXPECT_EQ(dialog.voicelist().size(), 3u) << "a second fill lists each voice once";
}

TEST_F(VoiceModelFixture, CreationSetsCaptionsAndListsOnlyWhenVoiceIsAllowed)
{
    // The file's voiceallowed overrides the true set before FormCreate. The temporary stream
    // closes with this statement, so the dialog reads the complete file.
    std::ofstream(folder.file("t.ini")) << "[voice]\nvoiceallowed=0\n";
    state.voiceallowed = true;
    dialog.FormCreate();
    EXPECT_FALSE(state.voiceallowed);
    EXPECT_TRUE(dialog.voicelist().empty());
    EXPECT_EQ(dialog.caption(), "Voice settings");
    EXPECT_EQ(dialog.voicestatic(), "&Voices");
    EXPECT_EQ(dialog.trackCaption(VoiceTrack::Volume), "Vo&lume");
    EXPECT_EQ(dialog.choosevoicebitbtn(), "&Choose voice");
    EXPECT_FALSE(dialog.track(VoiceTrack::Speed).enabled());
}

TEST_F(VoiceModelFixture, SelectionProbesTheRangesIntoTheTrackBars)
{
    engine.pitch.implemented = false;
    dialog.FormCreate();
    // A bar not yet probed stands at 0 to 10, position 0, as the pitch bar shows below. Raising
    // the speed bar's lower end to 50 pushes its position there, which sends \Spd=50\; taking over
    // the engine's value then sends \Spd=120\. The volume bar's lower end stays 0, so it sends
    // just one tag, 128 * 256 = 32768.
    dialog.selectvoice();
    const TrackBar& speed = dialog.track(VoiceTrack::Speed);
    // The last number is a tenth of the range: (300 - 50) / 10 = 25.
    EXPECT_EQ(std::make_tuple(speed.min(), speed.max(), speed.position(), speed.frequency()),
              std::make_tuple(50, 300, 120, 25));
    const TrackBar& volume = dialog.track(VoiceTrack::Volume);
    EXPECT_EQ(std::make_tuple(volume.min(), volume.max(), volume.position()), std::make_tuple(0, 255, 128));
    EXPECT_EQ(engine.volume.value, 0x8000u) << "the probe puts the value back";
    const TrackBar& pitch = dialog.track(VoiceTrack::Pitch);
    EXPECT_EQ(std::make_tuple(pitch.min(), pitch.max(), pitch.position()), std::make_tuple(0, 10, 0))
        << "an attribute the engine lacks keeps its bar as it was";
    for (VoiceTrack t : {VoiceTrack::Pitch, VoiceTrack::Speed, VoiceTrack::Volume}) {
        EXPECT_TRUE(dialog.track(t).enabled());
        EXPECT_TRUE(dialog.labelEnabled(t));
    }
    EXPECT_EQ(engine.log, (std::vector<std::string>{"select 1", "register"}));
    EXPECT_TRUE(state.engineready);

    // Moving the bars to the range injects the new positions into the new engine.
    EXPECT_EQ(engine.tags, (std::vector<std::string>{"\\Spd=50\\", "\\Spd=120\\", "\\Vol=32768\\"}));

    // Selecting again, even the same voice, unregisters the sink before the engine is selected
    // anew.
    dialog.selectvoice();
    EXPECT_EQ(engine.log, (std::vector<std::string>{"select 1", "register", "unregister", "select 1", "register"}));
}

TEST_F(VoiceModelFixture, ChoosingAnEntryFetchesItsMode)
{
    dialog.FormCreate();
    dialog.pickVoice(2);
    EXPECT_EQ(binding.selectedMode()->position, 2u);
    EXPECT_EQ(binding.selectedMode()->name, "Eva");
    EXPECT_EQ(engine.resets, 0) << "a dialog that is not active stays silent";
    EXPECT_TRUE(engine.spoken.empty());
}

TEST_F(VoiceModelFixture, StoredVoiceIsFoundRegardlessOfCaseAndOutOfRangeValuesLandOnTheEnds)
{
    // -4 lies under the pitch range and becomes 0, 300 lies over the volume bar's end and becomes
    // 255, and 200 lies within 50 to 300 and stays. The volume is injected last, as 255 * 256 =
    // 65280.
    std::ofstream(folder.file("t.ini")) << "[Voice]\nperson=EVA\npitch=-4\nspeed=200\nvolume=300\n";
    dialog.FormCreate();
    dialog.loadvoicesettings();
    EXPECT_EQ(dialog.itemIndex(), 2);
    EXPECT_EQ(engine.log.front(), "select 2");
    EXPECT_EQ(dialog.track(VoiceTrack::Pitch).position(), 0);
    EXPECT_EQ(dialog.track(VoiceTrack::Speed).position(), 200);
    EXPECT_EQ(dialog.track(VoiceTrack::Volume).position(), 255);
    EXPECT_EQ(engine.tags.back(), "\\Vol=65280\\");
}

// A voice removed by an update, or a damaged line: said once, then the default voice speaks with
// its own values, at every later preparation too; the file keeps its line until the user chooses.
TEST_F(VoiceModelFixture, StoredVoiceThatIsNotInstalledIsToldOnceAndTheDefaultVoiceSpeaks)
{
    // Zuzana is a well-formed name that isn't in the list; the other holds bytes that don't belong
    // in a name. Both must go the same way.
    for (const char* person : {"Zuzana", "Jak\x01\xffub"}) {
        const std::string stored = std::string("[Voice]\r\nperson=") + person + "\r\nspeed=200\r\n";
        std::ofstream(folder.file("t.ini"), std::ios::binary) << stored;
        // That the user has been told is remembered between calls, so each name starts with new
        // objects. Host and settings are shared, so the messages are counted from told on.
        SpeechState newState;
        newState.voiceallowed = true;
        RangedEngine newEngine;
        EngineBinding newBinding{newState};
        Speech newSpeech{newState, host, newBinding};
        VoiceModel newDialog{{newState, newBinding, newSpeech, settings, languagebase, host, reader}};
        newBinding.setup(&newEngine);
        newDialog.FormCreate();
        const std::size_t told = host.messages().size();

        newDialog.prepareEngineVoice();
        ASSERT_EQ(host.messages().size(), told + 1) << person;
        EXPECT_EQ(host.messages().back(), std::string("Can't find the voice specified in the ini file: ") + person);
        EXPECT_EQ(newEngine.log, (std::vector<std::string>{"select 1", "register"})) << "Jakub, the default";
        EXPECT_TRUE(newState.engineready);
        EXPECT_EQ(newDialog.track(VoiceTrack::Speed).position(), 120) << "the voice's own speed";

        // A pick alone doesn't become the choice: the next preparation returns to Jakub, again
        // without a message.
        newDialog.pickVoice(2);  // chosen in the dialog and cancelled
        newDialog.prepareEngineVoice();
        newDialog.prepareEngineVoice(false);
        EXPECT_EQ(host.messages().size(), told + 1) << "said once";
        EXPECT_EQ(newDialog.chosenEntry(), "Jakub");
        EXPECT_EQ(ini(), stored) << "nothing is stored";

        // Window answers OK by default, and this time the pick of Eva goes into the file in place
        // of the name that was not found.
        Window window;
        window.whileShown = [&] { newDialog.pickVoice(2); };
        newDialog.voiceClick(window, "main");
        EXPECT_EQ(settings.readVoiceSettings().person, "Eva") << "the user's choice is stored";
    }
}

TEST_F(VoiceModelFixture, ActivationSpeaksOnceAndTheListSpeaksOnlyAfterIt)
{
    dialog.FormCreate();
    dialog.selectvoice();
    // Being active is not enough: the list stays silent until FormActivate has run as well.
    dialog.setActive(true);
    const int resets = engine.resets;
    dialog.voicelistEnter();
    EXPECT_TRUE(engine.spoken.empty()) << "the list's focus before the activation is silent";
    dialog.FormActivate();
    EXPECT_EQ(engine.spoken, (std::vector<std::string>{"Voice settings", "Voices Jakub"}));
    dialog.voicelistEnter();
    dialog.trackEnter(VoiceTrack::Speed);
    dialog.closebitbtnEnter();
    EXPECT_EQ(engine.spoken, (std::vector<std::string>{"Voice settings", "Voices Jakub", "Voices Jakub",
                                                       "Speed 120", "Close"}));
    EXPECT_EQ(engine.resets, resets + 3);

    dialog.FormClose();
    // Active again but without a new FormActivate, so the list's focus is silent and the count
    // stays at 5.
    dialog.setActive(true);
    dialog.voicelistEnter();
    EXPECT_EQ(engine.spoken.size(), 5u) << "closing clears the flag";
}

TEST_F(VoiceModelFixture, MovingTheVolumeSendsItsHighByteAndSpeaksThePosition)
{
    dialog.FormCreate();
    dialog.selectvoice();
    dialog.setActive(true);
    const int resets = engine.resets;
    // The engine takes 200 as the high byte, 200 * 256 = 51200, while the user hears the bar's own
    // position.
    dialog.moveTrack(VoiceTrack::Volume, 200);
    EXPECT_EQ(engine.tags.back(), "\\Vol=51200\\");
    EXPECT_EQ(engine.spoken, std::vector<std::string>{"200"});
    EXPECT_EQ(engine.resets, resets + 1);
    dialog.moveTrack(VoiceTrack::Volume, 200);
    EXPECT_EQ(engine.spoken.size(), 1u) << "no change, no handler";
}

TEST_F(VoiceModelFixture, VoiceCommandWithNothingStoredOpensOnTheDefaultThatOnlyOkStores)
{
    dialog.FormCreate();
    Window window;
    // First round, Cancel: the default is shown but must not turn into a stored choice.
    window.ok = false;
    window.whileShown = [&] {
        EXPECT_EQ(dialog.chosenEntry(), "Jakub");
        EXPECT_EQ(ini(), "") << "nothing is stored before OK";
    };
    dialog.voiceClick(window, "main");
    EXPECT_EQ(ini(), "");

    window.whileShown = [&] {
        dialog.pickVoice(0);
        dialog.moveTrack(VoiceTrack::Pitch, 70);
    };
    window.ok = true;
    dialog.voiceClick(window, "main");
    EXPECT_EQ(window.shows, 2);
    // Speed and volume come from the engine's own values, 120 and 0x8000 / 256 = 128; the file
    // holds the bar's positions, not the engine's numbers.
    EXPECT_EQ(ini(), "[Voice]\nperson=Adam\npitch=70\nspeed=120\nvolume=128\n");
    EXPECT_EQ(engine.log.back(), "register");
    EXPECT_EQ(engine.spoken.back(), "Voice selected.");
}

// Before any Start the engine is not ready: the dialog still opens on the stored voice and
// values, and Cancel leaves every byte of the file as it was.
TEST_F(VoiceModelFixture, VoiceCommandBeforeStartOpensOnTheStoredVoiceAndCancelKeepsTheFile)
{
    // The comment line and the CRLF ends are there to reveal a rewrite: even one with equal values
    // could lose them. Binary mode keeps the bytes as given.
    const std::string stored = "; mine\r\n[Voice]\r\nperson=Eva\r\npitch=70\r\nspeed=200\r\nvolume=200\r\n";
    std::ofstream(folder.file("t.ini"), std::ios::binary) << stored;
    dialog.FormCreate();
    ASSERT_FALSE(state.engineready);
    Window window;
    window.ok = false;
    window.whileShown = [&] {
        EXPECT_EQ(dialog.chosenEntry(), "Eva");
        EXPECT_EQ(dialog.track(VoiceTrack::Pitch).position(), 70);
        EXPECT_EQ(dialog.track(VoiceTrack::Speed).position(), 200);
        EXPECT_EQ(dialog.track(VoiceTrack::Volume).position(), 200);
        dialog.pickVoice(1);
        dialog.moveTrack(VoiceTrack::Speed, 250);
    };
    dialog.voiceClick(window, "main");
    EXPECT_EQ(ini(), stored);
}

TEST_F(VoiceModelFixture, WithoutAnEngineTheStoredVoiceIsNeitherCheckedNorOverwritten)
{
    const std::string stored = "[Voice]\nperson=Zuzana\npitch=70\n";
    std::ofstream(folder.file("t.ini")) << stored;
    binding.setup(nullptr);  // espeak-ng not installed: no engine
    dialog.FormCreate();
    dialog.loadvoicesettings();
    dialog.prepareEngineVoice();
    // This window answers OK, and even so nothing is stored. Zuzana isn't reported either, since
    // without an engine there is no list to check the name against.
    Window window;
    dialog.voiceClick(window, "main");
    EXPECT_EQ(window.shows, 1);
    EXPECT_TRUE(host.messages().empty());
    EXPECT_EQ(ini(), stored);
}

TEST_F(VoiceModelFixture, CancelKeepsTheChangedSpeedUntilTheSettingsAreLoadedAgain)
{
    std::ofstream(folder.file("t.ini")) << "[Voice]\nperson=Jakub\npitch=50\nspeed=120\nvolume=128\n";
    dialog.FormCreate();
    Window window;
    window.ok = false;
    window.whileShown = [&] { dialog.moveTrack(VoiceTrack::Speed, 250); };
    dialog.voiceClick(window, "basic - Tarvika");
    // The engine keeps the tried speed after Cancel, while the file still says 120. The caption
    // handed to voiceClick is the last thing spoken.
    EXPECT_EQ(engine.tags.back(), "\\Spd=250\\");
    EXPECT_EQ(engine.spoken.back(), "basic - Tarvika");
    EXPECT_EQ(settings.readVoiceSettings().speed, 120);

    dialog.loadvoicesettings();
    EXPECT_EQ(engine.tags.back(), "\\Spd=120\\");
}

// A screen reader announces the dialog, its controls, the picked voice and the values, and the
// main window's caption when the dialog closes; the engine still follows every pick and move.
TEST_F(VoiceModelFixture, BesideAScreenReaderTheDialogSaysOnlyThatTheVoiceIsSelected)
{
    reader.setMode(ScreenReaderMode::Always);
    dialog.FormCreate();
    // Cancel first, then OK: over both rounds just one text may be spoken, the one that confirms
    // the choice.
    for (bool ok : {false, true}) {
        Window window;
        window.ok = ok;
        window.whileShown = [&] {
            dialog.setActive(true);
            dialog.FormActivate();
            dialog.voicelistEnter();
            dialog.pickVoice(2);
            dialog.trackEnter(VoiceTrack::Speed);
            dialog.moveTrack(VoiceTrack::Speed, 250);
            dialog.closebitbtnEnter();
        };
        dialog.voiceClick(window, "main");
        EXPECT_EQ(binding.selectedMode()->name, "Eva") << ok;
        EXPECT_NE(std::find(engine.tags.begin(), engine.tags.end(), "\\Spd=250\\"), engine.tags.end()) << ok;
    }
    EXPECT_EQ(engine.spoken, std::vector<std::string>{"Voice selected."});
}

// Before any command has set the engine up, the program can speak in the stored voice with its
// values, and the set-up that Start and the Voice command store still comes.
TEST_F(VoiceModelFixture, PreparingTheSpeakingVoiceUsesTheStoredOneAndStoresNothing)
{
    // ini is the file's text, selected the engine's first log entry, restored whether the stored
    // speed of 200 is sent. The stored speed belongs to the stored voice: Zuzana's 200 isn't given
    // to Jakub, who speaks in her place.
    const struct {
        const char* ini;
        const char* selected;
        bool restored;
    } cases[] = {
        {"[Voice]\nperson=eva\nspeed=200\n", "select 2", true},
        {"[Voice]\nperson=Zuzana\nspeed=200\n", "select 1", false},
        {"[voice]\nvoiceallowed=1\n", "select 1", false},
    };
    for (const auto& c : cases) {
        std::ofstream(folder.file("t.ini")) << c.ini;
        // A fresh start for each file.
        RangedEngine newEngine;
        SpeechState newState;
        EngineBinding newBinding{newState};
        Speech newSpeech{newState, host, newBinding};
        VoiceModel newDialog{{newState, newBinding, newSpeech, settings, languagebase, host, reader}};
        newBinding.setup(&newEngine);
        newDialog.FormCreate();
        newDialog.prepareSpeakingVoice();
        EXPECT_EQ(newEngine.log, (std::vector<std::string>{c.selected, "register"})) << c.ini;
        const bool speedRestored = std::count(newEngine.tags.begin(), newEngine.tags.end(), "\\Spd=200\\") == 1;
        EXPECT_EQ(speedRestored, c.restored) << c.ini;
        EXPECT_FALSE(newState.engineready) << c.ini << ": Start and the Voice command still set it up";
        EXPECT_TRUE(newBinding.engineSelected()) << c.ini;
        EXPECT_EQ(ini(), c.ini) << "nothing is written";
        newDialog.prepareSpeakingVoice();
        EXPECT_EQ(newEngine.log.size(), 2u) << "an engine that speaks already is left alone";
    }
}

// What the program adds for a user without a screen reader: said in the stored voice before any
// command has set the engine up, each announcement cutting the one before, and cut by a key's
// stopspeech; beside a screen reader, nothing.
TEST_F(VoiceModelFixture, AnnouncementsSpeakOnlyWithoutAScreenReader)
{
    std::ofstream(folder.file("t.ini")) << "[Voice]\nperson=Eva\n";
    dialog.FormCreate();
    SpeechAnnouncer announcer(speech, reader, dialog);

    reader.setMode(ScreenReaderMode::Always);
    announcer.announce({"Sounds settings"});
    // The first announcement must leave the engine unselected, so that the select below is known
    // to come from the second.
    EXPECT_FALSE(binding.engineSelected()) << "nothing said, nothing prepared";

    reader.setMode(ScreenReaderMode::Never);
    announcer.announce({"Sounds settings", "&OK"});
    EXPECT_EQ(engine.log.front(), "select 2");
    EXPECT_EQ(engine.spoken, (std::vector<std::string>{"Sounds settings", "&OK"}));
    EXPECT_FALSE(state.engineready);

    // Speech resets the engine only while this flag is set, and no end notice clears it here, so
    // both cuts below are counted.
    state.engineSpeaking = true;  // the engine's start notice
    const int resets = engine.resets;
    announcer.announce({"Cancel"});
    EXPECT_EQ(engine.resets, resets + 1) << "an announcement cuts the one before";
    speech.stopspeech();
    EXPECT_EQ(engine.resets, resets + 2) << "a key cuts it, though the engine is not yet set up";
}

TEST_F(VoiceModelFixture, VoiceCommandRefusesWhenVoiceIsNotAllowed)
{
    state.voiceallowed = false;
    Window window;
    dialog.voiceClick(window, "main");
    EXPECT_EQ(window.shows, 0);
    EXPECT_EQ(host.messages(),
              std::vector<std::string>{"The voice is turned off. You can turn it on in the Sounds dialog, menu Settings"});
}

TEST_F(VoiceModelFixture, CreationLeavesTheSystemVoiceAloneUntilItIsWanted)
{
    // Fails at each try and counts them: FormCreate is shown to make none, and the explicit call
    // to pass the exception on to its caller.
    struct Failing final : SystemVoiceConnector {
        SystemVoice& connectSystemVoice() override
        {
            ++tries;
            throw std::runtime_error("no service");
        }
        int tries = 0;
    } failing;
    dialog.attach(&failing);
    dialog.FormCreate();
    EXPECT_EQ(failing.tries, 0);
    EXPECT_TRUE(host.errors().empty());
    EXPECT_EQ(dialog.voicelist().size(), 3u);

    EXPECT_THROW(dialog.connectSystemVoice(), std::runtime_error);
    EXPECT_EQ(failing.tries, 1);
    EXPECT_FALSE(dialog.systemVoiceConnected());
}

}  // namespace
}  // namespace tarvika
