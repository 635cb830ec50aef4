#include "input/keys/virtual_keys.h"
#include "input/main_window_keys.h"

#include "fake_engines.h"
#include "sim_tone_timer.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvika {
namespace {

// The main window's key rules on simulated time, with a fake engine and no audio output.
struct MainKeys : ::testing::Test {
    MainKeys()
    {
        speechState.voiceallowed = true;
        binding.setup(&engine);
        binding.selectvoice();
    }

    MainKeyOutcome down(int key)
    {
        held.press(key, 0);
        KeyEvent event;
        event.vk = key;
        return keys.FormKeyDown(event, held);
    }
    void press(char typed) { keys.FormKeyPress(std::string(1, typed), held); }
    void up(int key)
    {
        held.release(key, 0);
        KeyEvent event;
        event.vk = key;
        keys.FormKeyUp(event, held);
    }
    int buffered() const
    {
        return runtimeState.keybuffer.empty() ? -1 : static_cast<unsigned char>(runtimeState.keybuffer[0]);
    }

    SimHost host;
    test::SimToneTimer timer{host};
    test::FakeEngine engine{host};
    SpeechState speechState;
    EngineBinding binding{speechState};
    Speech speech{speechState, host, binding};
    SoundState sound;
    WaveList waves;
    DeviceSounds sounds{sound, waves, timer, host};
    RuntimeState runtimeState;
    InputState input;
    bool programstarted = true;
    KeyStateTable held;
    MainWindowKeys keys{runtimeState, input, speech, sounds, programstarted};
};

TEST_F(MainKeys, CodesPlacedAtKeyDown)
{
    const struct {
        std::vector<int> keys;  // pressed in this order, all held
        int code;
    } cases[] = {
        {{vk::Shift, vk::Up}, 145},
        {{vk::Space, vk::Left}, 164},
        {{vk::Shift, vk::Space, vk::Up, vk::Down, vk::Left, vk::Right}, 191},
        {{vk::Left, vk::Up}, 133},
        {{vk::Up, vk::Right}, 137},
        {{vk::Up, vk::Down}, 131},
        {{vk::Up, vk::Down, vk::Right}, 139},
        {{vk::Shift, vk::Back}, 25},
        {{vk::Back}, 8},
        {{vk::F6}, 8},
        {{vk::Shift, vk::F6}, 25},
        {{vk::Return}, 13},
        {{vk::F8}, 13},
        {{vk::Escape}, 27},
        {{vk::F7}, 7},
        {{vk::Right}, 136},
    };
    for (const auto& c : cases) {
        held.clear();
        runtimeState.keybuffer.clear();
        MainKeyOutcome outcome = MainKeyOutcome::None;
        for (int key : c.keys) outcome = down(key);
        EXPECT_EQ(buffered(), c.code) << "case ending in key " << c.keys.back();
        EXPECT_EQ(outcome, MainKeyOutcome::None);
    }
}

TEST_F(MainKeys, UpOrDownAloneOpensTheReviewOnlyOnceTheProgramHasStarted)
{
    programstarted = false;
    EXPECT_EQ(down(vk::Up), MainKeyOutcome::None);
    EXPECT_EQ(buffered(), 129) << "the code stays while Up is held";
    up(vk::Up);
    EXPECT_EQ(buffered(), -1) << "no character was typed";

    programstarted = true;
    EXPECT_EQ(down(vk::Down), MainKeyOutcome::OpenReview);
    EXPECT_EQ(buffered(), 130) << "set before the review is asked to open";
    up(vk::Down);
    down(vk::Shift);
    EXPECT_EQ(down(vk::Up), MainKeyOutcome::None);
    EXPECT_EQ(buffered(), 145);
}

TEST_F(MainKeys, TypedCharactersArriveAtTheReleaseAndControlKeysStay)
{
    down('A');
    press('a');
    EXPECT_EQ(buffered(), -1);
    up('A');
    EXPECT_EQ(buffered(), 'a');

    down(vk::Return);
    press('\r');
    up(vk::Return);
    EXPECT_EQ(buffered(), 13) << "a release below 32 leaves the buffer alone";

    down(vk::Shift);
    EXPECT_EQ(buffered(), -1) << "Shift, Ctrl and Alt empty the buffer";
    up(vk::Shift);

    down(vk::Delete);
    up(vk::Delete);
    EXPECT_EQ(buffered(), -1) << "a key of 32 or more that types nothing empties it at release";
}

TEST_F(MainKeys, OverlappingKeysPlaceTheSecondKeysCharacter)
{
    down('A');
    press('a');
    down('B');
    press('b');
    up('A');
    EXPECT_EQ(buffered(), 'b');
    up('B');
    EXPECT_EQ(buffered(), -1);
}

TEST_F(MainKeys, KeyDownCutsSpeechAndEndsAToneWait)
{
    int outcome = -1;
    host.schedule(50, [&] { outcome = static_cast<int>(down('X')); });
    speech.speaktext("a long text that takes a while to say");
    EXPECT_EQ(host.now(), 50) << "the wait ended at the key";
    EXPECT_EQ(engine.resets, 1);

    host.schedule(host.now() + 30, [&] { down(vk::Space); });
    const auto started = host.now();
    sounds.basicsound({440}, 1000, 1);
    EXPECT_EQ(host.now() - started, 30) << "the tone wait ended at the key";
    EXPECT_FALSE(timer.enabled);
}

TEST_F(MainKeys, AltF4AsksToSaveAndEnd)
{
    down(vk::Menu);
    EXPECT_EQ(down(vk::F4), MainKeyOutcome::SaveAndEnd);
    held.clear();
    EXPECT_EQ(down(vk::F4), MainKeyOutcome::None);
}

// A table with the capital sign and a few cells, as the braille keyboard tests need it.
void useSmallBrailleTable(InputState& input)
{
    input.braillemode = true;
    BrailleTable& t = input.brailletable;
    t.brlprefixes[0] = {"#cap", "6"};
    t.brlprefixcount = 1;
    const brlchartype cells[] = {{"", "a", "1"}, {"", "\xF2", "1246"}, {"", "\xFD", "12346"},
                                 {"", "\xBE", "123456"}, {"#cap", "A", "1"}};
    for (const brlchartype& cell : cells) t.brlchars[t.brlcharcount++] = cell;
}

// Keys pressed one after another and released in another order: the chord types at the first release.
TEST_F(MainKeys, BrailleChordTypesAtItsFirstRelease)
{
    useSmallBrailleTable(input);
    const struct {
        std::vector<int> pressed;
        std::vector<int> released;
        std::string typed;
    } cases[] = {
        {{'L', 'J', 'F', 'D'}, {'D', 'F', 'J', 'L'}, "\xF2"},
        {{'F', 'D', 'S', 'J', 'K', 'L'}, {'K', 'F', 'L', 'S', 'D', 'J'}, "\xBE"},
        {{vk::Space, 'F'}, {'F', vk::Space}, "a"},
        {{vk::Space}, {vk::Space}, " "},
    };
    for (const auto& c : cases) {
        std::vector<std::string> buffers;
        for (const int key : c.pressed) {
            down(key);
            press(key == vk::Space ? ' ' : static_cast<char>(key + 32));
        }
        for (const int key : c.released) {
            up(key);
            buffers.push_back(runtimeState.keybuffer);
            runtimeState.keybuffer.clear();
        }
        EXPECT_EQ(buffers.front(), c.typed);
        for (std::size_t i = 1; i < buffers.size(); ++i) EXPECT_EQ(buffers[i], "") << "release " << i;
    }
}

// The program fetches keys between batches of window events, and the other releases of a chord
// often come in the same batch (let go within the same millisecond): the chord's text must be in
// keybuffer once they are all handled.
TEST_F(MainKeys, BrailleChordTextOutlastsItsLaterReleases)
{
    useSmallBrailleTable(input);
    const struct {
        std::vector<int> pressed;
        std::vector<int> released;
        std::string typed;
    } cases[] = {
        {{'L', 'J', 'F', 'D'}, {'D', 'F', 'J', 'L'}, "\xF2"},
        {{'F', 'D', 'S', 'J', 'K', 'L'}, {'J', 'L', 'K', 'S', 'D', 'F'}, "\xBE"},
        {{vk::Space, 'F'}, {vk::Space, 'F'}, "a"},
    };
    for (const auto& c : cases) {
        runtimeState.keybuffer.clear();
        for (const int key : c.pressed) {
            down(key);
            press(key == vk::Space ? ' ' : static_cast<char>(key + 32));
        }
        for (const int key : c.released) up(key);
        EXPECT_EQ(runtimeState.keybuffer, c.typed) << "released last: " << char(c.released.back());
    }

    // A key of no dot still empties keybuffer at its release; a key typing nothing keeps the prefix.
    down('G');
    press('g');
    up('G');
    EXPECT_EQ(runtimeState.keybuffer, "");
    down('L');
    press('l');
    up('L');
    down(vk::Delete);
    up(vk::Delete);
    EXPECT_EQ(input.brailleprefix, "#cap");
}

// "?" is Shift and "/": whichever comes up first, the key that typed it delivers it at its release.
TEST_F(MainKeys, ACharacterTypedWithAModifierArrivesWhicheverKeyComesUpFirst)
{
    const struct {
        int modifier;
        int key;
        char typed;
    } cases[] = {{vk::Shift, vk::Oem2, '?'}, {vk::Menu, 'V', '@'}};  // Alt stands for AltGr
    for (const auto& c : cases) {
        for (const bool modifierFirst : {true, false}) {
            held.clear();
            runtimeState.keybuffer.clear();
            down(c.modifier);
            down(c.key);
            press(c.typed);
            up(modifierFirst ? c.modifier : c.key);
            up(modifierFirst ? c.key : c.modifier);
            EXPECT_EQ(runtimeState.keybuffer, std::string(1, c.typed)) << (modifierFirst ? "modifier" : "key")
                                                                         << " first, " << c.typed;
        }
    }
}

TEST_F(MainKeys, BrailleCapitalSignActsOnOneCellAndOtherKeysCancelIt)
{
    useSmallBrailleTable(input);
    const auto chord = [this](std::vector<int> keys) {
        for (const int key : keys) { down(key); press(static_cast<char>(key + 32)); }
        for (const int key : keys) up(key);
    };
    chord({'L'});
    EXPECT_EQ(input.brailleprefix, "#cap");
    down('F'); press('f'); up('F');
    EXPECT_EQ(runtimeState.keybuffer, "A");
    down('F'); press('f'); up('F');
    EXPECT_EQ(runtimeState.keybuffer, "a");

    chord({'L'});
    down('G'); press('g');  // a key of no dot cancels the capital sign at once
    EXPECT_EQ(input.brailleprefix, "");
    up('G');
    chord({'L'});
    down(vk::Return);
    press('\r');
    EXPECT_EQ(input.brailleprefix, "");
}

}  // namespace
}  // namespace tarvika
