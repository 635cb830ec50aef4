#pragma once

#include "input/char_speaker.h"
#include "input/data_entry/data_entry_state.h"
#include "input/data_entry/edit_box.h"
#include "input/input_state.h"
#include "input/keys/key_event.h"
#include "input/keys/key_state_table.h"
#include "host/screen_reader.h"
#include "messages/message_id.h"
#include "input/screen_review.h"
#include "sound/device_sounds.h"
#include "speech/speech.h"

#include <string>

namespace tarvika {

// What the data entry dialog's window does after a key, a click or a close request.
enum class DataEntryOutcome {
    None,
    Confirm,     // take the line, as the OK button does
    EndProgram,  // write ram.dat and end the program at once
};

// What the data entry dialog needs of the rest of the process.
struct DataEntryServices {
    Speech& speech;
    DeviceSounds& sounds;
    CharSpeaker& echo;
    ScreenReview& review;
    InputState& input;
    const int& languagebase;
    // A screen reader present echoes typed keys, reads the text at the caret and the focused
    // control itself; the dialog then keeps to its sounds, Alt+Up and the braille cells.
    const ScreenReader& reader;
};

// The captions set when the dialog is created (Windows-1250, accelerator marks included).
struct DataEntryCaptions {
    std::string window;
    std::string Enterbitbtn;
    std::string exitprogrambtn;
};

// The data entry dialog behind INPUT, free of any window system: it answers every key in the edit
// box, and every focus change, by speech or a device sound. Created once; its state lives as long.
class DataEntryModel {
public:
    explicit DataEntryModel(DataEntryServices services);

    DataEntryCaptions FormCreate();
    void FormClose();

    // Focus changes inside the dialog (not the window's activation).
    void inputeditEnter(const std::string& text);
    void EnterbitbtnEnter();
    void exitprogrambtnEnter();

    // Every press of a key, auto-repeats included, before the edit box handles it.
    DataEntryOutcome inputeditKeyDown(const KeyEvent& key, const EditBox& box);
    // A typed character: true when it is to reach the edit box. `held` is the table of keys down.
    bool inputeditKeyPress(char typed, const KeyStateTable& held);
    // The release of a key, after the edit box has moved the caret. A braille chord's text is
    // inserted into `box`; the window shows the box as it is afterwards.
    void inputeditKeyUp(const KeyEvent& key, EditBox& box);

    // A key came while a handler waits for the key echo: silence it at once.
    void keyArrivedDuringWait();

    DataEntryOutcome exitprogrambtnClick() { return DataEntryOutcome::EndProgram; }
    // The window manager asks the dialog to close (its close button, or Alt+F4, which it keeps
    // for itself): what Alt+F4 does in the edit box.
    DataEntryOutcome closeRequested() { return DataEntryOutcome::EndProgram; }

    DataEntryState& state() { return state_; }
    const DataEntryCaptions& captions() const { return captions_; }

private:
    std::string message(MessageId id) const;
    void speakContent(const std::string& text);
    void speakButton(const std::string& caption);
    // The character right of the caret, if there is one.
    void speakCharAt(const EditBox& box, std::size_t position);
    // The word that starts at the caret.
    void speakWord(const EditBox& box);
    void leftKeyUp(const KeyEvent& key, const EditBox& box);
    void rightKeyUp(const KeyEvent& key, const EditBox& box);
    void brailleKeyUp(EditBox& box);
    // Speech that a screen reader present gives in its own voice.
    bool readerSpeaks() const { return s_.reader.present(); }

    DataEntryServices s_;
    DataEntryState state_;
    DataEntryCaptions captions_;
};

}  // namespace tarvika
