/*
 * Drives the data entry dialog's model without a window: the tests hand it key events with a text
 * and a caret, and compare the sounds and speech it causes with an exact list in `heard`. Key down
 * deals with echo, deletion and commands; key up speaks the place the caret has reached, so the
 * box is passed as it stands after the move. In braille mode the presses collect the dots and the
 * first release of a chord inserts its cell. Closing and the next focus carry the prefix over and
 * make that focus silent again.
 */
#include "dialog_world.h"
#include "input/data_entry/data_entry_model.h"
#include "input/data_entry/word_at.h"
#include "input/keys/key_state_table.h"
#include "input/keys/virtual_keys.h"
#include "input/braille/braille_table.h"

#include <gtest/gtest.h>

namespace tarvika {
namespace {

using test::Heard;

class CountingReview final : public ScreenReview {
public:
    void openvirtualscreen() override { ++openings; }
    int openings = 0;
};

struct DataEntryFixture : test::DialogWorld, ::testing::Test {
    DataEntryFixture() { model.FormCreate(); }

    DataEntryOutcome keyDown(int key, const EditBox& box, const std::string& typed = {}, bool alt = false)
    {
        KeyEvent k;
        k.vk = key;
        k.alt = alt;
        k.text = typed;
        return model.inputeditKeyDown(k, box);
    }
    // The box is taken by value because a key up may insert text: callers can pass a literal, and
    // a change is dropped with the copy. brailleUp passes the fixture's own box, where the change
    // must be seen.
    void keyUp(int key, EditBox box, bool ctrl = false)
    {
        KeyEvent k;
        k.vk = key;
        k.ctrl = ctrl;
        model.inputeditKeyUp(k, box);
    }

    // A braille key going down and typing its character, as the dialog's filter delivers it.
    void brailleDown(int key)
    {
        held.press(key, 0);
        keyDown(key, box);
        // Letter keys have the code of the capital, so adding 32 gives the small letter: 'F' is 70
        // and 'f' is 102.
        model.inputeditKeyPress(key == vk::Space ? ' ' : static_cast<char>(key + 32), held);
    }
    void brailleUp(int key)
    {
        // The key up call is not given `held`, but a key left in it would count as a dot in the
        // next chord.
        held.release(key, 0);
        KeyEvent k;
        k.vk = key;
        model.inputeditKeyUp(k, box);
    }
    void typeChord(std::initializer_list<int> keys)
    {
        for (const int key : keys) brailleDown(key);
        for (const int key : keys) brailleUp(key);
    }

    KeyStateTable held;
    EditBox box;

    CountingReview review;
    DataEntryModel model{{speech, sounds, echo, review, input, languagebase, reader}};
};

TEST_F(DataEntryFixture, CreationSetsTheCaptionsAndEmptiesTheSavedPrefix)
{
    // The fixture's constructor has already called FormCreate, so a value is put in to show that a
    // later call clears it.
    model.state().savedprefix = "#";
    const DataEntryCaptions captions = model.FormCreate();
    EXPECT_EQ(captions.window, "Enter data");
    EXPECT_EQ(captions.Enterbitbtn, "&OK");
    EXPECT_EQ(captions.exitprogrambtn, "E&xit program");
    EXPECT_TRUE(model.state().savedprefix.empty());
}

// Backspace names the character before the caret, Delete the one at it. This has to happen on key
// down, while the character is still there: "ab" with the caret at 2 gives "b".
TEST_F(DataEntryFixture, BackspaceAndDeleteNameTheCharacterAboutToGoOrBeep)
{
    const struct {
        int key;
        std::size_t caret;
        Heard heard;
    } cases[] = {
        {vk::Back, 2, {"sound click2", "char b"}},
        {vk::Back, 0, {"sound click2", "sound beep"}},
        {vk::Delete, 0, {"sound click2", "char a"}},
        {vk::Delete, 2, {"sound click2", "sound beep"}},
    };
    for (const auto& c : cases) {
        heard.clear();
        keyDown(c.key, {"ab", c.caret});
        EXPECT_EQ(heard, c.heard) << c.key << " at " << c.caret;
    }
}

TEST_F(DataEntryFixture, OtherKeysEchoWhatTheyTypeExceptTheSlashKeyAndInBrailleMode)
{
    keyDown(vk::letter('A'), {}, "a");
    keyDown(vk::Escape, {}, "\x1b");
    keyDown(vk::Oem2, {}, "/");
    keyDown(vk::Left, {"ab", 1});
    input.braillemode = true;
    keyDown(vk::letter('F'), {}, "f");
    keyDown(vk::Back, {"ab", 2});
    EXPECT_EQ(heard, (Heard{"char a", "char \x1b", "sound click2", "char b"}));
}

TEST_F(DataEntryFixture, AltUpReadsTheLineAndPlainUpOrDownOpensTheReview)
{
    keyDown(vk::Up, {"Jan, Eva", 3}, {}, true);
    keyDown(vk::Up, {}, {}, true);
    keyDown(vk::Down, {}, {}, true);
    EXPECT_EQ(review.openings, 0);
    keyDown(vk::Up, {});
    keyDown(vk::Down, {});
    EXPECT_EQ(review.openings, 2);
    EXPECT_EQ(heard, (Heard{"say Jan, Eva", "say empty line"}));
}

TEST_F(DataEntryFixture, AltF4OrAWindowManagersCloseEndsTheProgramAndF8Confirms)
{
    EXPECT_EQ(keyDown(vk::F4, {}, {}, true), DataEntryOutcome::EndProgram);
    EXPECT_EQ(keyDown(vk::F4, {}), DataEntryOutcome::None);
    EXPECT_EQ(model.exitprogrambtnClick(), DataEntryOutcome::EndProgram);
    EXPECT_EQ(model.closeRequested(), DataEntryOutcome::EndProgram);
    EXPECT_EQ(keyDown(vk::F8, {"Jan", 3}), DataEntryOutcome::Confirm);
    input.braillemode = true;
    EXPECT_EQ(keyDown(vk::F8, {"Jan", 3}), DataEntryOutcome::Confirm);
}

TEST_F(DataEntryFixture, EveryKeyDownCutsSpeechShort)
{
    speech.speakasync("a long text");
    host.processEvents();
    keyDown(vk::Right, {"ab", 0});
    EXPECT_EQ(engine.resets, 1);
}

TEST_F(DataEntryFixture, LeftBeepsInAnEmptyBoxAndAtTheStartOnlyTheSecondTime)
{
    keyUp(vk::Left, {});
    keyUp(vk::Left, {});
    EXPECT_EQ(heard, (Heard{"sound beep", "sound beep"}));

    heard.clear();
    keyUp(vk::Left, {"ab", 1});  // clears the edge
    // The first arrival at 0 only speaks "a" and sets edgeflag; the next Left finds the flag set
    // and beeps as well.
    keyUp(vk::Left, {"ab", 0});
    keyUp(vk::Left, {"ab", 0});
    EXPECT_EQ(heard, (Heard{"char b", "char a", "char a", "sound beep"}));
}

TEST_F(DataEntryFixture, RightToTheEndClicksAndAgainClicksAndBeeps)
{
    keyUp(vk::Right, {"ab", 1});
    keyUp(vk::Right, {"ab", 2});
    keyUp(vk::Right, {"ab", 2});
    EXPECT_EQ(heard, (Heard{"char b", "sound click2", "sound click2", "sound beep"}));
    EXPECT_TRUE(model.state().edgeflag);
}

TEST_F(DataEntryFixture, CtrlArrowsReadTheWordAtTheCaret)
{
    keyUp(vk::Right, {"Jan, Eva", 0}, true);
    // The word at a comma is empty, and nothing is said for it, not even "empty line".
    keyUp(vk::Right, {"Jan, Eva", 3}, true);  // on the comma
    keyUp(vk::Left, {"Jan, Eva", 5}, true);
    EXPECT_EQ(heard, (Heard{"say Jan", "say Eva"}));
}

TEST_F(DataEntryFixture, HomeSpeaksTheFirstCharacterAndEndClicksAndBeeps)
{
    keyUp(vk::Home, {});
    keyUp(vk::Home, {"ab", 0});
    keyUp(vk::End, {"ab", 2});
    keyUp(vk::End, {});
    EXPECT_EQ(heard, (Heard{"char a", "sound click2", "sound beep", "sound click2", "sound beep"}));
}

TEST_F(DataEntryFixture, FirstFocusIsSilentButtonsSpeakTheirCaptionsAndTheBoxItsText)
{
    input.brailleprefix = "#";
    model.inputeditEnter("Jan");
    EXPECT_TRUE(input.brailleprefix.empty());
    model.EnterbitbtnEnter();
    model.inputeditEnter("Jan");
    model.exitprogrambtnEnter();
    model.inputeditEnter("");
    EXPECT_EQ(heard, (Heard{"say OK", "say Jan", "say Exit program", "say empty line"}));

    heard.clear();
    model.state().edgeflag = true;
    input.brailleprefix = "#";
    model.FormClose();
    EXPECT_TRUE(input.brailleprefix.empty());
    EXPECT_TRUE(model.state().edgeflag);
    model.inputeditEnter("Eva");
    EXPECT_TRUE(heard.empty());
}

TEST_F(DataEntryFixture, BrailleModeKeepsPrintableCharactersFromTheBox)
{
    EXPECT_TRUE(model.inputeditKeyPress('a', held));
    input.braillemode = true;
    EXPECT_FALSE(model.inputeditKeyPress('a', held));
    EXPECT_FALSE(model.inputeditKeyPress(' ', held));
    // Where char is signed this byte is negative (0xE1 is -31), so a plain comparison with the
    // blank would take it for a control character.
    EXPECT_FALSE(model.inputeditKeyPress('\xE1', held));
    EXPECT_TRUE(model.inputeditKeyPress('\b', held));
    EXPECT_TRUE(model.inputeditKeyPress('\r', held));
    EXPECT_TRUE(model.inputeditKeyPress('\x1b', held));
    EXPECT_TRUE(model.inputeditKeyPress('\x7f', held)) << "DEL edits too";
}

// The home row acts as a braille keyboard: F, D and S are dots 1, 2 and 3, and J, K and L are dots
// 4, 5 and 6. The table is filled by hand, so each count must match the slots filled.
struct BrailleEntry : DataEntryFixture {
    BrailleEntry()
    {
        input.braillemode = true;
        BrailleTable& t = input.brailletable;
        t.brlprefixes[0] = {"#cap", "6"};
        t.brlprefixes[1] = {"#num", "3456"};
        t.brlprefixcount = 2;
        const brlchartype cells[] = {{"", "a", "1"}, {"", "b", "12"}, {"", "\xF2", "1246"},
                                     {"#cap", "A", "1"}, {"#cap", "B", "12"}, {"#num", "1", "1"}};
        for (const brlchartype& cell : cells) t.brlchars[t.brlcharcount++] = cell;
    }
};

// A screen reader echoes typed keys and reads the caret's character or word and the focused
// control itself; the dialog keeps its clicks and beeps, Alt+Up and the braille cells.
TEST_F(BrailleEntry, BesideAScreenReaderTheDialogKeepsToWhatTheReaderCannotSay)
{
    const auto session = [this] {
        heard.clear();
        input.braillemode = false;
        // FormClose leaves this flag alone. If it were still set, the first Left would already
        // beep and the two sessions could not be compared.
        model.state().edgeflag = false;
        model.inputeditEnter("");  // the silent first focus
        keyDown(vk::letter('J'), {}, "J");
        keyDown(vk::Back, {"Ja", 2});
        keyDown(vk::Delete, {"Ja", 2});
        keyUp(vk::Left, {"Jan", 0});
        keyUp(vk::Left, {"Jan", 0});
        keyUp(vk::Right, {"Jan Eva", 0}, true);
        keyUp(vk::Home, {"Jan", 0});
        keyUp(vk::End, {"Jan", 3});
        model.EnterbitbtnEnter();
        model.inputeditEnter("Jan");
        keyDown(vk::Up, {"Jan", 3}, {}, true);
        input.braillemode = true;
        box = {};
        typeChord({'F'});
        model.FormClose();
        return heard;
    };
    const Heard alone = session();
    EXPECT_EQ(alone, (Heard{"char J", "sound click2", "char a", "sound click2", "sound beep", "char J", "char J",
                            "sound beep", "say Jan", "char J", "sound click2", "sound beep", "say OK", "say Jan",
                            "say Jan", "char a"}));
    reader.setMode(ScreenReaderMode::Always);
    // Of the sixteen items eight remain. The one "say Jan" left is the answer to Alt+Up; those of
    // the Ctrl arrow and of the focus are gone.
    EXPECT_EQ(session(), (Heard{"sound click2", "sound click2", "sound beep", "sound beep", "sound click2",
                                "sound beep", "say Jan", "char a"}));
}

TEST_F(BrailleEntry, EachPressEchoesTheKeysHeldSoFarAndTheReleaseInserts)
{
    brailleDown('F');
    brailleDown('D');
    EXPECT_EQ(heard, (test::Heard{"char a", "char b"}));
    EXPECT_EQ(box.text, "");  // nothing is typed before the release
    // D is already up when the cell is inserted, so the pattern must come from the presses and not
    // from the keys still down.
    brailleUp('D');
    brailleUp('F');
    EXPECT_EQ(box.text, "b");
    EXPECT_EQ(box.caret, 1u);

    // In the middle of the text the cell goes in at the caret, which moves one to the right.
    box = {"ab", 1};
    // The keys go down out of dot order, yet the cell found is "1246": patterns are compared as
    // text, so the dots have to be put in order first.
    typeChord({'L', 'F', 'D', 'J'});
    // The literal is split because "b" is a hex digit and would be read as part of the escape.
    EXPECT_EQ(box.text, "a\xF2" "b");
    EXPECT_EQ(box.caret, 2u);
}

TEST_F(BrailleEntry, CapitalSignMakesOneCapitalAndIsNotSpoken)
{
    typeChord({'L'});
    EXPECT_TRUE(heard.empty());
    // The press echoes "A" without using the prefix up; if it did, the release would insert "a".
    typeChord({'F'});
    typeChord({'F', 'D'});
    EXPECT_EQ(box.text, "Ab");
    EXPECT_EQ(heard, (test::Heard{"char A", "char a", "char b"}));  // F, then F and D held
}

TEST_F(BrailleEntry, NumberSignLastsUntilTheSpaceChordAndSurvivesTheClosing)
{
    typeChord({'S', 'J', 'K', 'L'});
    // Closing empties the prefix in force, so the number sign typed before it has to be brought
    // back by the next focus.
    model.FormClose();
    model.inputeditEnter("");
    typeChord({'F'});
    typeChord({'F'});
    typeChord({vk::Space});
    typeChord({'F'});
    EXPECT_EQ(box.text, "11 a");
}

TEST_F(BrailleEntry, ALaterReleaseOfTheSameChordTypesNothing)
{
    brailleDown('F');
    brailleDown('D');
    brailleUp('F');
    brailleUp('D');
    // If the collected pattern outlived the first release, the second would insert another "b".
    EXPECT_EQ(box.text, "b");
}

TEST(WordAt, RunsToTheFirstCarriageReturnBlankOrComma)
{
    EXPECT_EQ(wordAt("ab cd", 0), "ab");
    EXPECT_EQ(wordAt("ab,cd", 3), "cd");
    EXPECT_EQ(wordAt("ab\r\ncd", 0), "ab");
    EXPECT_EQ(wordAt("ab\ncd", 0), "ab\ncd");
    EXPECT_EQ(wordAt("ab", 2), "");
    EXPECT_EQ(wordAt("", 0), "");
}

}  // namespace
}  // namespace tarvika
