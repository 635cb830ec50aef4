/*
 * Drives the model of the sounds dialog without a real window: soundsClick() shows a scripted
 * modal window, whose callback plays the user by calling the model's click and move methods, and
 * whose result stands for OK or Cancel. The checks then look at the shared sound and speech state,
 * the settings file, the tone timer and the voice menu item. Volume changes act while the dialog
 * is shown; clearing the sounds box reaches the state only with OK.
 */
#include "sound/sounds_model.h"

#include "fake_engines.h"
#include "recording_announcer.h"
#include "sim_tone_timer.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tarvika {
namespace {

// Stands in for the modal loop: showModal() runs the scripted user actions and returns at once
// with the chosen result, true for OK and false for Cancel.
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

// Keeps the calls in order, so a test can tell no call at all, as after Cancel, from a call with
// false.
struct VoiceItem final : VoiceCommandItem {
    void enableVoiceCommand(bool on) override { enabled.push_back(on); }
    std::vector<bool> enabled;
};

// The tone items exist but are never prepared: a preview only starts the tone timer.
std::vector<WaveItem> toneItems()
{
    return {{"snd11", true, 0, {}}};
}

// Members are built in declaration order and the later initializers use the earlier members, so
// moving one can hand out an object that is not yet constructed.
struct SoundsModelFixture : ::testing::Test {
    SoundsModelFixture()
    {
        waves.load(toneItems(), nullptr);
        binding.setup(&engine);
        dialog.FormCreate();
    }

    test::TempFolder folder;
    SimHost host;
    test::SimToneTimer timer{host};
    SpeechState speechState;
    SoundState sound;
    bool braillemode = false;
    WaveList waves;
    DeviceSounds sounds{sound, waves, timer, host};
    test::FakeEngine engine{host, {"Slovak", "Czech"}};
    EngineBinding binding{speechState};
    Speech speech{speechState, host, binding};
    Settings settings{folder.file("t.ini")};
    int languagebase = 2000;
    ScreenReader reader;
    VoiceModel voice{{speechState, binding, speech, settings, languagebase, host, reader}};
    test::RecordingAnnouncer announcer;
    SoundsModel dialog{{speechState, sound, braillemode, sounds, binding, voice, settings, languagebase, host, announcer}};
    Window window;
    VoiceItem voiceItem;
};

TEST_F(SoundsModelFixture, CaptionsAndTheVolumeMapping)
{
    EXPECT_EQ(dialog.caption(), "Sounds settings");
    EXPECT_EQ(dialog.voicecheckboxCaption(), "Use the &voice");
    EXPECT_EQ(dialog.tarvikasoundschkCaption(), "&Tarvika sounds");
    EXPECT_EQ(dialog.sndvolstatic(), "Sound vo&lume");
    // The expected positions equal (volume + 10000) / 100 cut toward zero: -550 gives 9450 / 100 =
    // 94, and -12000 gives -20, so positionOf() does not clamp. For INT32_MAX the sum is
    // 2147493647, which no longer fits 32 bits and needs wider arithmetic.
    const struct {
        std::int32_t volume;
        int position;
    } cases[] = {{0, 100}, {-10000, 0}, {-550, 94}, {-12000, -20}, {500, 105},
                 {INT32_MAX, 21474936}, {INT32_MIN, -21474736}};
    for (const auto& c : cases) EXPECT_EQ(SoundsModel::positionOf(c.volume), c.position) << c.volume;
    EXPECT_EQ(SoundsModel::volumeAt(94), -600);

    // A hand-edited volume far beyond the range shows full volume and reads back as 0.
    sound.sndvolume = INT32_MAX;
    dialog.soundsClick(window, voiceItem);
    EXPECT_EQ(dialog.sndvoltrackbar().position(), 100);
    EXPECT_EQ(sound.sndvolume, 0);
}

TEST_F(SoundsModelFixture, AVolumeOfMinus550ShowsPosition94AndLeavesMinus600WhateverTheResult)
{
    for (bool ok : {false, true}) {
        // Each result needs untouched state, so a second fixture is built by hand; gtest's Test is
        // abstract until TestBody() is overridden.
        struct Fresh : SoundsModelFixture {
            void TestBody() override {}
        } fresh;
        fresh.sound.sndvolume = -550;
        fresh.window.ok = ok;
        int shown = -1;
        fresh.window.whileShown = [&] { shown = fresh.dialog.sndvoltrackbar().position(); };
        fresh.dialog.soundsClick(fresh.window, fresh.voiceItem);
        EXPECT_EQ(shown, 94);
        // Position 94 stands for 94 * 100 - 10000 = -600, so merely opening the dialog rounds the
        // volume, and Cancel does not bring back -550.
        EXPECT_EQ(fresh.sound.sndvolume, -600) << ok;
        EXPECT_EQ(fresh.timer.lastInterval, -1) << "no preview before the dialog is active";
    }
}

TEST_F(SoundsModelFixture, MovingTheVolumeAppliesAndPreviewsAtOnceCancelRestoresIt)
{
    sound.sndvolume = -2000;
    window.ok = false;
    window.whileShown = [&] {
        dialog.setActive(true);
        dialog.moveVolume(50);
        EXPECT_EQ(sound.sndvolume, -5000);
        EXPECT_EQ(timer.lastInterval, 100) << "a preview of 100 ms";
    };
    dialog.soundsClick(window, voiceItem);
    EXPECT_EQ(sound.sndvolume, -2000);
    EXPECT_TRUE(voiceItem.enabled.empty());
    EXPECT_FALSE(std::ifstream(folder.file("t.ini")).good()) << "Cancel writes nothing";

    window.ok = true;
    dialog.soundsClick(window, voiceItem);
    EXPECT_EQ(sound.sndvolume, -5000);
    const GeneralSettings stored = settings.loadgeneralsettings({}, true);
    EXPECT_EQ(stored.sndvolume, -5000);
    EXPECT_FALSE(stored.voiceallowed);
    EXPECT_TRUE(stored.tarvikasounds);
}

TEST_F(SoundsModelFixture, ClearingDeviceSoundsDisablesTheBarAtOnceAndSilencesOnlyOnOk)
{
    window.whileShown = [&] {
        EXPECT_TRUE(dialog.sndvoltrackbar().enabled());
        dialog.tarvikasoundschkClick(false);
        EXPECT_FALSE(dialog.sndvoltrackbar().enabled());
        EXPECT_TRUE(sound.tarvikasounds);
    };
    dialog.soundsClick(window, voiceItem);
    EXPECT_FALSE(sound.tarvikasounds);

    window.whileShown = [&] { EXPECT_FALSE(dialog.sndvoltrackbar().enabled()); };
    dialog.soundsClick(window, voiceItem);
}

TEST_F(SoundsModelFixture, TurningVoiceOnWithoutAnEngineShowsMessage40)
{
    engine.isAvailable = false;
    // The constructor already bound the engine while it was available, so it is bound again after
    // the change.
    binding.setup(&engine);
    window.whileShown = [&] { dialog.voicecheckboxClick(true); };
    dialog.soundsClick(window, voiceItem);
    EXPECT_EQ(host.messages(), std::vector<std::string>{"Can't allow voice, no voices are available"});
    EXPECT_FALSE(dialog.voicecheckbox());
    EXPECT_FALSE(speechState.voiceallowed);
    EXPECT_EQ(voiceItem.enabled, std::vector<bool>{false});
}

TEST_F(SoundsModelFixture, TurningVoiceOnListsAndSelectsAVoiceOnlyWhenItWasOff)
{
    window.whileShown = [&] { dialog.voicecheckboxClick(true); };
    speechState.useSystemVoice = true;
    dialog.soundsClick(window, voiceItem);
    EXPECT_TRUE(speechState.voiceallowed);
    EXPECT_EQ(voice.voicelist().size(), 2u);
    EXPECT_EQ(engine.selectedVoice, 0);
    EXPECT_EQ(settings.readVoiceSettings().person, "Slovak");
    EXPECT_EQ(voiceItem.enabled, std::vector<bool>{true}) << "whatever the system voice";

    // Index 0 was selected in the first run; -1 makes a repeated selection visible.
    engine.selectedVoice = -1;
    dialog.soundsClick(window, voiceItem);
    EXPECT_EQ(engine.selectedVoice, -1) << "already allowed: nothing is selected again";
}

}  // namespace
}  // namespace tarvika
