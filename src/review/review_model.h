#pragma once

#include "host/screen_reader.h"
#include "messages/message_id.h"
#include "input/char_speaker.h"
#include "input/keys/key_event.h"
#include "review/review_dialog.h"
#include "input/screen_review.h"
#include "runtime/runtime.h"
#include "sound/device_sounds.h"
#include "speech/speech.h"
#include "speech/speech_state.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tarvika {

// The caret as the memo reports it: P, the characters before it with a line break counted as two,
// and L, the number (from 0) of the line that holds it.
struct MemoCaret {
    std::size_t position = 0;
    std::size_t line = 0;
};

// What the review dialog's window does after a key.
enum class ReviewOutcome { None, Close };

// What the review needs of the rest of the process.
struct ReviewServices {
    RuntimeState& runtime;
    Speech& speech;
    const SpeechState& speechState;
    DeviceSounds& sounds;
    CharSpeaker& echo;
    const int& languagebase;
    // A screen reader present announces the dialog and the main window as the focus moves, and
    // reads the line, word or character at the memo's caret itself.
    const ScreenReader& reader;
};

// The virtual screen: a copy of the text screen taken when the dialog opens, read aloud as the
// caret moves through it. Created once; the edge flag carries over from one opening to the next.
class ReviewModel final : public ScreenReview {
public:
    // The byte of the memory image that keeps the review closed while it holds 1.
    static constexpr int kLockAddress = 50730;

    explicit ReviewModel(ReviewServices services);

    // The dialog's window; null while there is none (the review then stays closed).
    void attachWindow(ReviewDialog* window) { window_ = window; }

    void openvirtualscreen() override;

    // The dialog's creation: its caption and the close button's caption.
    std::string caption() const;
    std::string closeCaption() const;

    // Key-down with the caret before the key moves it; key-up with the caret after.
    ReviewOutcome virtualscrmemoKeyDown(const KeyEvent& key, MemoCaret caret);
    void virtualscrmemoKeyUp(const KeyEvent& key, MemoCaret caret);
    // A key came while a handler waits for speech: silence it at once.
    void keyArrivedDuringWait();

    // The review text: every screen line followed by CR LF.
    const std::string& text() const { return text_; }
    bool edgeflag() const { return edgeflag_; }

private:
    std::string message(MessageId id) const;
    void playOpeningTones();
    void speakPosition(MemoCaret caret);
    void speakLine(std::size_t line);
    // At an edge the first arrival is silent and each further press clicks; elsewhere the flag falls.
    void meetEdge(bool atEdge);
    void speakAtCaret(const KeyEvent& key, MemoCaret caret);

    ReviewServices s_;
    ReviewDialog* window_ = nullptr;
    std::vector<std::string> lines_;
    std::string text_;
    bool edgeflag_ = false;
    // The last key that went down, and whether Ctrl went with it: the memo moved the caret by a
    // word or a character then, whichever key comes up first.
    int lastDown_ = 0;
    bool lastDownCtrl_ = false;
};

}  // namespace tarvika
