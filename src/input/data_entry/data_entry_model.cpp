/*
 * Answers keys and focus changes in the data entry dialog with speech, clicks and beeps, and turns
 * braille chords into text. Key presses are handled before the edit box acts, so a deletion is
 * spoken from the text as it still is; releases come afterwards, so caret moves are spoken from
 * the new position. A braille chord is looked up at each press and inserted at the first release,
 * with state_.savedprefix carrying the prefix from one chord to the next. FormCreate() has to run
 * before a button gets the focus, since the spoken captions are stored there.
 */
#include "input/data_entry/data_entry_model.h"

#include <algorithm>

#include "messages/resource_localizer.h"
#include "messages/spoken_caption.h"
#include "input/braille/braille_chord.h"
#include "input/braille/braille_table.h"
#include "input/data_entry/word_at.h"
#include "input/keys/virtual_keys.h"
#include "sound/key_silence.h"

namespace tarvika {

namespace {

constexpr int kKeyClick = 2;

}  // namespace

DataEntryModel::DataEntryModel(DataEntryServices services) : s_(services) {}

std::string DataEntryModel::message(MessageId id) const
{
    return TResourceLocalizer::GetString(s_.languagebase, id);
}

DataEntryCaptions DataEntryModel::FormCreate()
{
    captions_ = {message(MessageId::EnterData), message(MessageId::Ok), message(MessageId::ExitProgram)};
    state_.savedprefix.clear();
    return captions_;
}

void DataEntryModel::FormClose()
{
    // Makes the first focus of the next opening silent again.
    state_.focusseen = false;
    s_.input.brailleprefix.clear();
}

void DataEntryModel::speakContent(const std::string& text)
{
    if (text.empty())
        s_.speech.speaktext(message(MessageId::EmptyLine));
    else
        s_.speech.speaktext(text, Words::Program);
}

void DataEntryModel::inputeditEnter(const std::string& text)
{
    s_.input.brailleprefix.clear();
    // The focus the box gets as the dialog opens is silent; a return from a button reads the text.
    if (!state_.focusseen) {
        state_.focusseen = true;
        return;
    }
    s_.speech.stopspeech();
    if (!readerSpeaks()) speakContent(text);
}

void DataEntryModel::speakButton(const std::string& caption)
{
    s_.speech.stopspeech();
    // After a button has had the focus, entering the edit box reads the text.
    state_.focusseen = true;
    if (!readerSpeaks()) s_.speech.speaktext(spokenCaption(caption));
}

void DataEntryModel::EnterbitbtnEnter() { speakButton(captions_.Enterbitbtn); }
void DataEntryModel::exitprogrambtnEnter() { speakButton(captions_.exitprogrambtn); }

void DataEntryModel::speakCharAt(const EditBox& box, std::size_t position)
{
    // At the end of the text there is no character, and nothing is said.
    if (position < box.text.size() && !readerSpeaks()) s_.echo.speakchar(box.text.substr(position, 1));
}

void DataEntryModel::speakWord(const EditBox& box)
{
    if (!readerSpeaks()) s_.speech.speaktext(wordAt(box.text, box.caret), Words::Program);
}

DataEntryOutcome DataEntryModel::inputeditKeyDown(const KeyEvent& key, const EditBox& box)
{
    // Comes before any echo below, since keyArrivedDuringWait() may have held the echo back until
    // the next key.
    s_.echo.nextKey();
    s_.speech.stopspeech();
    if (key.vk == vk::Back) {
        // The character about to be deleted, or a beep when there is none.
        s_.sounds.playclick(kKeyClick);
        // With "abc" and the caret at 2, Backspace speaks "b", at position 1. At 0 there is
        // nothing to delete.
        if (box.caret > 0 && box.caret <= box.text.size()) speakCharAt(box, box.caret - 1);
        else s_.sounds.playbeep();
    } else if (key.vk == vk::Delete) {
        s_.sounds.playclick(kKeyClick);
        if (box.caret < box.text.size()) speakCharAt(box, box.caret);
        else s_.sounds.playbeep();
    } else if (key.vk == vk::Up && key.alt) {
        // Spoken even beside a screen reader, because speakContent() does not check for one.
        speakContent(box.text);
    } else if (!s_.input.braillemode && key.vk != vk::Oem2 && !key.text.empty() && !readerSpeaks()) {
        // With the braille keyboard the echo comes from inputeditKeyPress() instead, where the
        // chord is known.
        s_.echo.speakchar(key.text);
    }

    if ((key.vk == vk::Up || key.vk == vk::Down) && !key.alt) s_.review.openvirtualscreen();
    if (key.vk == vk::F4 && key.alt) return DataEntryOutcome::EndProgram;
    // The program asks for "function key 8" to confirm, as F8 is Enter in the main window.
    if (key.vk == vk::F8) return DataEntryOutcome::Confirm;
    return DataEntryOutcome::None;
}

void DataEntryModel::keyArrivedDuringWait()
{
    s_.echo.keyArrived();
    silenceForKey(s_.speech, s_.sounds);
}

bool DataEntryModel::inputeditKeyPress(char typed, const KeyStateTable& held)
{
    if (!s_.input.braillemode) return true;
    // With the braille keyboard the letter keys type chords; control characters (DEL too) still edit.
    state_.braillepending.clear();
    // Stored for the release, when the first key is already up and the table of held keys no
    // longer shows the whole chord.
    s_.input.brailledots = braillechord(held);
    // Every press of the chord looks up all keys held so far, from the prefix state before the chord.
    s_.input.brailleprefix = state_.savedprefix;
    state_.braillepending = braillelookup(s_.input.brailletable, s_.input.brailledots, s_.input.brailleprefix);
    if (!state_.braillepending.empty()) s_.echo.speakchar(state_.braillepending.substr(0, 1));
    const auto code = static_cast<unsigned char>(typed);
    // Other characters stay out of the box, as brailleKeyUp() inserts the chord's text. The cast
    // keeps codes above 127 from being negative and passing as controls.
    return code < 32 || code == 127;
}

void DataEntryModel::brailleKeyUp(EditBox& box)
{
    // The lookup at the release moves the prefix state on once for the chord.
    s_.input.brailleprefix = state_.savedprefix;
    state_.braillepending = braillelookup(s_.input.brailletable, s_.input.brailledots, s_.input.brailleprefix);
    // Only the release commits a prefix. If "46" is the sign "#cap", the next chord starts under
    // "#cap", and the release of a chord found there commits the empty prefix again.
    state_.savedprefix = s_.input.brailleprefix;
    // The other keys of the chord are still to be released; with the dots gone their lookups give
    // nothing, so the text goes in once.
    s_.input.brailledots.clear();
    if (state_.braillepending.empty()) return;
    // insert() throws when the position lies past the end of the text.
    const std::size_t caret = std::min(box.caret, box.text.size());
    box.text.insert(caret, state_.braillepending);
    // The size less the inserted part is the old length, so this tests whether the caret stood at
    // the end: "ab" at 2 with "ch" inserted puts it at 4.
    box.caret = caret == box.text.size() - state_.braillepending.size() ? box.text.size() : caret + 1;
    state_.braillepending.clear();
}

void DataEntryModel::inputeditKeyUp(const KeyEvent& key, EditBox& box)
{
    // Runs for every key released. With no dots stored the lookup is of the empty pattern and the
    // box stays as it is.
    if (s_.input.braillemode) brailleKeyUp(box);
    switch (key.vk) {
    case vk::Left:
        leftKeyUp(key, box);
        break;
    case vk::Right:
        rightKeyUp(key, box);
        break;
    case vk::Home:
        speakCharAt(box, box.caret);
        break;
    case vk::End:
        s_.sounds.playclick(kKeyClick);
        s_.sounds.playbeep();
        break;
    default:
        break;
    }
}

void DataEntryModel::leftKeyUp(const KeyEvent& key, const EditBox& box)
{
    // In an empty box the flag is set first, so the test below beeps at the very first Left.
    if (box.text.empty()) state_.edgeflag = true;
    else if (key.ctrl) speakWord(box);
    else speakCharAt(box, box.caret);

    // The first arrival at the start only sets the flag, and a further Left beeps. In "ab" with
    // the caret going from 2 to 1 to 0, the flag is cleared at 1 and set at 0; the next Left finds
    // it set.
    if (box.caret != 0) state_.edgeflag = false;
    else if (!state_.edgeflag) state_.edgeflag = true;
    else s_.sounds.playbeep();
}

void DataEntryModel::rightKeyUp(const KeyEvent& key, const EditBox& box)
{
    if (box.caret < box.text.size()) {
        if (key.ctrl) {
            speakWord(box);
        } else {
            // Leaves the edge, so that the next arrival at an end counts as the first.
            state_.edgeflag = false;
            speakCharAt(box, box.caret);
        }
        return;
    }
    s_.sounds.playclick(kKeyClick);
    // With the flag clear, the Right that reaches the end only clicks; the next one clicks and
    // beeps.
    if (!state_.edgeflag) state_.edgeflag = true;
    else s_.sounds.playbeep();
}

}  // namespace tarvika
