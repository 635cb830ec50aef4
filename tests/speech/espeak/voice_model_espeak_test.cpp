// The voice dialog's rules on the real espeak-ng engine, rendered at real-time pace into memory.
#include "speech/espeak/espeak_engine.h"
#include "speech/voice_model.h"

#include "audio/mix/audio_device.h"
#include "audio/mix/paced_renderer.h"
#include "temp_folder.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <set>

namespace tarvika {
namespace {

// Passes everything to espeak-ng and remembers the texts and tags it was given.
class Logged final : public TtsEngine {
public:
    // Keeps a reference, so the engine must outlive this object; the fixture declares espeak
    // before logged for that.
    explicit Logged(EspeakEngine& engine) : e_(engine) {}
    bool available() const override { return e_.available(); }
    std::vector<std::string> voices() const override { return e_.voices(); }
    std::vector<std::string> voiceTitles() const override { return e_.voiceTitles(); }
    void select(std::size_t index) override { e_.select(index); }
    void registerSink(TtsNotifySink* sink) override { e_.registerSink(sink); }
    void setLanguage(const std::string& tag) override { e_.setLanguage(tag); }
    // The text is noted before it is passed on, so it is in the list by the time the engine acts
    // on it.
    void textData(const std::string& text) override
    {
        texts.push_back(text);
        e_.textData(text);
    }
    void audioReset() override { e_.audioReset(); }
    void inject(const std::string& tag) override
    {
        tags.push_back(tag);
        e_.inject(tag);
    }
    bool speedGet(std::uint32_t& v) override { return e_.speedGet(v); }
    bool speedSet(std::uint32_t v) override { return e_.speedSet(v); }
    bool pitchGet(std::uint16_t& v) override { return e_.pitchGet(v); }
    bool pitchSet(std::uint16_t v) override { return e_.pitchSet(v); }
    bool volumeGet(std::uint32_t& v) override { return e_.volumeGet(v); }
    bool volumeSet(std::uint32_t v) override { return e_.volumeSet(v); }

    std::vector<std::string> texts, tags;

private:
    EspeakEngine& e_;
};

// Plays the user: showModal runs whileShown, where a test picks and moves things, then returns ok
// as the answer, true for OK and false for Cancel.
class Window final : public ModalDialog {
public:
    bool showModal() override
    {
        if (whileShown) whileShown();
        return ok;
    }
    std::function<void()> whileShown;
    bool ok = true;
};

// The dialog talks to the engine through logged, while tests read speed, pitch and volume straight
// from espeak, so a value is checked where it ends up. Members are built in the order declared, so
// those that are handed others come after them.
struct EspeakVoiceModel : ::testing::Test {
    EspeakVoiceModel()
    {
        state.voiceallowed = true;
        binding.setup(&logged);
    }
    // Without espeak-ng the tests fail here instead of being skipped.
    void SetUp() override { ASSERT_TRUE(espeak.available()); }

    std::unique_ptr<AudioDevice> device = AudioDevice::openLoopback();
    // The rendered samples are dropped; no test here looks at them.
    PacedRenderer renderer{*device, [](std::span<const std::int16_t>, std::int64_t) {}};
    test::TestHost host;
    EspeakEngine espeak{host, device.get()};
    Logged logged{espeak};
    test::TempFolder folder;
    SpeechState state;
    EngineBinding binding{state};
    Speech speech{state, host, binding};
    Settings settings{folder.file("t.ini")};
    int languagebase = 2000;
    ScreenReader reader;
    VoiceModel dialog{{state, binding, speech, settings, languagebase, host, reader}};
};

TEST_F(EspeakVoiceModel, ListsTheInstalledVoicesOnceEachSlovakFirst)
{
    dialog.FormCreate();
    dialog.fillvoicelist();
    const auto& list = dialog.voicelist();
    EXPECT_EQ(list, espeak.voices());
    EXPECT_GT(list.size(), 50u);
    // A set drops duplicates, so equal sizes mean that no name occurs twice.
    EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), list.size());
    EXPECT_EQ(list.front(), "Slovak");
    EXPECT_EQ(dialog.itemIndex(), 0);
    // Shown as espeak-ng spells them; spoken and stored with the base letters Windows-1250 holds.
    const auto& titles = dialog.voicetitles();
    ASSERT_EQ(titles.size(), list.size());
    // Titles and list run in parallel: the place of a title is also the place of its stored name.
    const auto bokmal = std::find(titles.begin(), titles.end(), "Norwegian Bokmål");
    ASSERT_NE(bokmal, titles.end());
    EXPECT_EQ(list[static_cast<std::size_t>(bokmal - titles.begin())], "Norwegian Bokmal");
}

TEST_F(EspeakVoiceModel, StoredVoiceIsFoundRegardlessOfCaseAndAVolumeOf300LandsOn255)
{
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the dialog reads it.
    std::ofstream(folder.file("t.ini")) << "[Voice]\nperson=cZECH\npitch=40\nspeed=200\nvolume=300\n";
    dialog.FormCreate();
    dialog.loadvoicesettings();
    EXPECT_EQ(dialog.chosenEntry(), "Czech");
    EXPECT_EQ(dialog.track(VoiceTrack::Speed).min(), 80);
    EXPECT_EQ(dialog.track(VoiceTrack::Speed).max(), 450);
    // A tenth of the range: (450 - 80) / 10 = 37.
    EXPECT_EQ(dialog.track(VoiceTrack::Speed).frequency(), 37);
    EXPECT_EQ(dialog.track(VoiceTrack::Pitch).max(), 99);
    EXPECT_EQ(dialog.track(VoiceTrack::Volume).max(), 255);
    EXPECT_EQ(dialog.track(VoiceTrack::Volume).position(), 255);
    std::uint32_t speed = 0, volume = 0;
    std::uint16_t pitch = 0;
    espeak.speedGet(speed);
    espeak.pitchGet(pitch);
    espeak.volumeGet(volume);
    EXPECT_EQ(speed, 200u);
    EXPECT_EQ(pitch, 40u);
    // The bar holds the high byte of the engine's volume: 300 is limited to 255, and 255 * 256 =
    // 65280.
    EXPECT_EQ(volume, 65280u);
}

TEST_F(EspeakVoiceModel, MovingTheVolumeTo200SendsItsTagAndSpeaks200)
{
    dialog.FormCreate();
    dialog.selectvoice();
    // Makes the dialog active, so that a move of the bar is spoken.
    dialog.setActive(true);
    dialog.moveTrack(VoiceTrack::Volume, 200);
    // 200 * 256 = 51200. Choosing the voice may have sent tags of its own, so the last one is
    // looked at.
    EXPECT_EQ(logged.tags.back(), "\\Vol=51200\\");
    EXPECT_EQ(logged.texts, std::vector<std::string>{"200"});
    EXPECT_FALSE(state.engineSpeaking) << "speaktext waited for the end of the speech";
    std::uint32_t volume = 0;
    espeak.volumeGet(volume);
    EXPECT_EQ(volume, 51200u);
}

TEST_F(EspeakVoiceModel, CancelKeepsTheChangedSpeedUntilTheSettingsAreLoadedAgain)
{
    dialog.FormCreate();
    dialog.selectvoice();
    // Gives the file a speed to read back below; it must differ from 300 for the test to mean
    // anything.
    dialog.savevoicesettings();
    Window window;
    window.ok = false;
    window.whileShown = [&] { dialog.moveTrack(VoiceTrack::Speed, 300); };
    dialog.voiceClick(window, "main");
    std::uint32_t speed = 0;
    espeak.speedGet(speed);
    EXPECT_EQ(speed, 300u);
    const int stored = settings.readVoiceSettings().speed;
    EXPECT_NE(stored, 300);

    // Cancel leaves the file alone but also the engine; it goes back to the stored speed on this
    // load.
    dialog.loadvoicesettings();
    espeak.speedGet(speed);
    EXPECT_EQ(speed, static_cast<std::uint32_t>(stored));
}

}  // namespace
}  // namespace tarvika
