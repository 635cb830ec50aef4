#include "dialog_world.h"
#include "input/keys/virtual_keys.h"
#include "review/review_model.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarvika {
namespace {

using test::Heard;

// A window that records what it was given and runs a script of keys while it is "shown".
class ScriptedWindow final : public ReviewDialog {
public:
    void showScreenText(const std::vector<std::string>& shown) override { lines = shown; }
    bool showModal() override
    {
        ++shows;
        // Runs inside openvirtualscreen, after the opening sounds are queued and before the
        // closing ones. With no script the call returns at once, as if the dialog had been closed.
        if (whileShown) whileShown();
        return true;
    }

    std::vector<std::string> lines;
    int shows = 0;
    std::function<void()> whileShown;
};

// The text must not exceed 80 characters: the subtraction is unsigned, so a longer one would wrap
// to a huge blank count.
std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// DialogWorld is a base, so the speech, sounds and screen that `review` refers to exist before it
// and outlive it.
struct ReviewFixture : test::DialogWorld, ::testing::Test {
    ReviewFixture()
    {
        // Rows 0 to 3 hold 80 characters each, row 3 being all blanks. The rows from 4 on stay
        // unwritten and count as empty, a difference that several tests depend on.
        runtime.screen.putLine(0, padded("PLAYER ONE, SCORE 12"));
        runtime.screen.putLine(1, padded("Roll the dice"));
        runtime.screen.putLine(2, padded("abcdefgh"));
        runtime.screen.putLine(3, std::string(80, ' '));
        review.attachWindow(&window);
    }

    // Opens the review and forgets what the opening made heard.
    void open()
    {
        // No script is set in the tests that use this, so showModal returns at once and the keys
        // are then sent to a model whose window has already closed. The handlers depend on the
        // model's text, not on a visible window.
        review.openvirtualscreen();
        heard.clear();
    }
    // The caret before the character at `column` of screen line `line`.
    MemoCaret at(std::size_t line, std::size_t column) const
    {
        // Each earlier line adds its own length plus 2 for its line break, so at(2, 4) is 82 + 82
        // + 4 = position 168.
        std::size_t position = column;
        for (std::size_t l = 0; l < line; ++l) position += runtime.screen.line(static_cast<int>(l)).size() + 2;
        return {position, line};
    }
    // The last row also ends in a line break, so the end of the text lies on a line of its own,
    // index 24, one past the last screen row.
    MemoCaret end() const { return {review.text().size(), TextScreen::kRows}; }

    ReviewOutcome keyDown(int key, MemoCaret caret, bool ctrl = false)
    {
        KeyEvent k;
        k.vk = key;
        k.ctrl = ctrl;
        return review.virtualscrmemoKeyDown(k, caret);
    }
    void keyUp(int key, MemoCaret caret, bool ctrl = false)
    {
        KeyEvent k;
        k.vk = key;
        k.ctrl = ctrl;
        review.virtualscrmemoKeyUp(k, caret);
    }

    ScriptedWindow window;
    ReviewModel review{{runtime, speech, speechState, sounds, echo, languagebase, reader}};
};

TEST_F(ReviewFixture, OpeningCopiesTheScreenAnnouncesItselfAndClosingSaysEndOfScreen)
{
    // A key left waiting for the program, which opening must discard before the window appears.
    runtime.keybuffer = "\x26";
    window.whileShown = [this] {
        host.processEvents();  // the modal loop takes the engine's start notice
        EXPECT_TRUE(runtime.keybuffer.empty());
        EXPECT_EQ(heard, (Heard{"tone snd15", "tone snd25", "say Screen"}));
        EXPECT_EQ(keyDown(vk::Escape, at(0, 0)), ReviewOutcome::Close);
    };
    review.openvirtualscreen();

    EXPECT_EQ(window.shows, 1);
    ASSERT_EQ(window.lines.size(), 24u);
    EXPECT_EQ(window.lines[1], padded("Roll the dice"));
    // Four written rows of 80 + 2 characters and twenty empty ones with just a line break: 328 +
    // 40 = 368.
    EXPECT_EQ(review.text().size(), 4 * 82 + 20 * 2u);
    EXPECT_EQ(review.text().substr(80, 4), "\r\nRo");
    EXPECT_EQ(heard,
              (Heard{"tone snd15", "tone snd25", "say Screen", "tone snd15", "tone snd25", "say end of screen"}));
    EXPECT_EQ(engine.resets, 1);  // Esc's key-down cut "Screen" short
}

TEST_F(ReviewFixture, LockByteOneRefusesSilentlyAndLeavesTheArrowForTheProgram)
{
    // The refusing value comes first, so the passes with 0 and 2 also show that a refusal does not
    // stick.
    for (int lock : {1, 0, 2}) {
        runtime.ramimage.basicpoke(ReviewModel::kLockAddress, lock);
        runtime.keybuffer = "\x28";
        window.shows = 0;
        heard.clear();
        review.openvirtualscreen();
        const bool opened = lock != 1;
        EXPECT_EQ(window.shows, opened ? 1 : 0) << lock;
        EXPECT_EQ(runtime.keybuffer.empty(), opened) << lock;
        EXPECT_EQ(heard.empty(), !opened) << lock;
    }
}

TEST_F(ReviewFixture, TopLineTwiceClicksTheSecondTimeAndDownClearsTheEdge)
{
    open();
    keyUp(vk::Up, at(0, 3));
    keyUp(vk::Up, at(0, 3));
    keyUp(vk::Down, at(1, 3));
    keyUp(vk::Up, at(0, 3));
    const std::string line0 = "say " + padded("PLAYER ONE, SCORE 12");
    EXPECT_EQ(heard, (Heard{line0, "sound click16", line0, "say " + padded("Roll the dice"), line0}));
}

TEST_F(ReviewFixture, BelowTheLastScreenLineIsAnEdgeReadAsAnEmptyLine)
{
    open();
    // Row 23 is the last screen row but not yet an edge. The first Down at the end sets the flag,
    // and the second one clicks.
    keyUp(vk::Down, at(23, 0));
    keyUp(vk::Down, end());
    keyUp(vk::Down, end());
    EXPECT_EQ(heard, (Heard{"say empty line", "say empty line", "sound click16", "say empty line"}));
}

TEST_F(ReviewFixture, UnwrittenLineIsAnEmptyLineButBlanksAreSpokenUnchanged)
{
    open();
    // Row 3 was written with blanks and is spoken as they are; row 4 was never written and gets
    // the words "empty line".
    keyUp(vk::Down, at(3, 0));
    keyUp(vk::Down, at(4, 0));
    EXPECT_EQ(heard, (Heard{"say " + std::string(80, ' '), "say empty line"}));
}

TEST_F(ReviewFixture, EdgeFlagCarriesOverToTheNextOpening)
{
    open();
    keyUp(vk::Up, at(0, 0));
    // Reopening copies the screen again but leaves the flag set, so the very first Up clicks.
    review.openvirtualscreen();
    heard.clear();
    keyUp(vk::Up, at(0, 0));
    EXPECT_EQ(heard.front(), "sound click16");
    EXPECT_TRUE(review.edgeflag());
}

TEST_F(ReviewFixture, F2SaysLineAndColumnCountingLineBreaksAsTwo)
{
    open();
    const struct {
        MemoCaret caret;
        const char* said;
    } cases[] = {
        {at(0, 0), "say line 1, column 1"},
        {at(2, 4), "say line 3, column 5"},
        {at(1, 80), "say line 2, column 81"},
        {end(), "say line 25, column 1"},
    };
    for (const auto& c : cases) {
        heard.clear();
        EXPECT_EQ(keyDown(vk::F2, c.caret), ReviewOutcome::None);
        EXPECT_EQ(heard, Heard{c.said}) << c.said;
    }
    // The model sees the change without being built again, so the next key already answers in the
    // other language.
    languagebase = 3000;
    heard.clear();
    keyDown(vk::F2, at(2, 4));
    EXPECT_EQ(heard, Heard{"say riadok 3, st\xE5pec 5"});
}

TEST_F(ReviewFixture, CharacterKeysSpeakTheCharacterAfterTheCaretWithTheEdgeRule)
{
    open();
    // Reaching position 0 with Left sets the edge flag, so Home at the same place clicks before
    // speaking "P". The flag is shared by both ends: Right at the text's end then clicks too,
    // though no character follows there.
    keyUp(vk::Right, at(0, 1));
    keyUp(vk::End, at(0, 80));  // the line break after the line
    keyUp(vk::Left, at(0, 0));
    keyUp(vk::Home, at(0, 0));
    keyUp(vk::Right, end());  // the text's end: no character, and the edge was already reached
    EXPECT_EQ(heard, (Heard{"char L", "char \r", "char P", "sound click16", "char P", "sound click16"}));
}

TEST_F(ReviewFixture, RightToTheEndIsSilentThenClicks)
{
    open();
    // Row 23 is empty, so the character after the caret is its line break. The first arrival at
    // the end has nothing to speak and just sets the flag.
    keyUp(vk::Right, at(23, 0));
    keyUp(vk::Right, end());
    keyUp(vk::Right, end());
    EXPECT_EQ(heard, (Heard{"char \r", "sound click16"}));
}

TEST_F(ReviewFixture, CtrlArrowsReadTheWordAfterTheCaretWithoutItsSeparator)
{
    open();
    // The word runs from the caret to the next separator. The comma at 10 and the blank at 11 are
    // separators themselves, so nothing is said there.
    keyUp(vk::Right, at(0, 7), true);   // "ONE,"
    keyUp(vk::Right, at(0, 10), true);  // on the comma
    keyUp(vk::Right, at(0, 11), true);  // on a blank
    keyUp(vk::Left, at(0, 18), true);   // "12" up to the blanks
    keyUp(vk::Left, at(2, 0), true);    // "abcdefgh"
    keyUp(vk::End, at(0, 80), true);
    keyUp(vk::Home, at(1, 0), true);
    EXPECT_EQ(heard, (Heard{"say ONE", "say 12", "say abcdefgh"}));
}

// The caret moved as the key went down: Ctrl let go before the arrow still reads a word, and Ctrl
// pressed while the arrow is held still reads a character.
TEST_F(ReviewFixture, WhatTheArrowsKeyDownDidDecidesBetweenWordAndCharacter)
{
    open();
    keyDown(vk::Control, at(0, 0), true);
    keyDown(vk::Right, at(0, 0), true);
    // Ctrl is already up when Right is released, so the choice must have been stored at Right's
    // key-down. The second half reverses this: Left goes down without Ctrl, and the blank at 6 is
    // spoken as a character.
    keyUp(vk::Control, at(0, 7));
    keyUp(vk::Right, at(0, 7));
    keyDown(vk::Left, at(0, 7));
    keyDown(vk::Control, at(0, 6), true);
    keyUp(vk::Left, at(0, 6), true);
    EXPECT_EQ(heard, (Heard{"say ONE", "char  "}));
}

TEST_F(ReviewFixture, WithoutAnEngineOnlyEscDoesAnything)
{
    speechState.engineready = false;
    open();
    EXPECT_EQ(keyDown(vk::F2, at(0, 0)), ReviewOutcome::None);
    // Two Ups on the top line would normally set the flag and click. Without an engine the handler
    // leaves before the edge rule, so the flag stays false.
    keyUp(vk::Up, at(0, 0));
    keyUp(vk::Up, at(0, 0));
    keyUp(vk::Right, at(0, 1));
    EXPECT_EQ(keyDown(vk::Escape, at(0, 1)), ReviewOutcome::Close);
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(review.edgeflag());
}

// A screen reader announces the dialog and the main window and reads at the caret; the program
// keeps its tones, edge clicks and F2.
TEST_F(ReviewFixture, BesideAScreenReaderOnlyTonesClicksAndThePositionAreTheProgramsOwn)
{
    reader.setMode(ScreenReaderMode::Always);
    window.whileShown = [this] {
        host.processEvents();
        // The first Up sets the edge flag in silence and the second clicks without reading the
        // line, so edge tracking goes on although the reading is left to the screen reader.
        keyUp(vk::Up, at(0, 3));
        keyUp(vk::Up, at(0, 3));
        keyUp(vk::Right, at(0, 1), true);
        keyUp(vk::Home, at(1, 0));
        keyDown(vk::F2, at(2, 4));
        // Lets the position announcement finish before Esc is pressed.
        settle();
        keyDown(vk::Escape, at(2, 4));
    };
    review.openvirtualscreen();
    EXPECT_EQ(heard, (Heard{"tone snd15", "tone snd25", "sound click16", "say line 3, column 5", "tone snd15",
                            "tone snd25"}));
}

TEST_F(ReviewFixture, NoWindowNoReview)
{
    review.attachWindow(nullptr);
    runtime.keybuffer = "\x26";
    review.openvirtualscreen();
    // The missing window is noticed before the key buffer is emptied or a tone is played, so the
    // key still reaches the program.
    EXPECT_EQ(runtime.keybuffer, "\x26");
    EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace tarvika
