#pragma once

#include "input/input_state.h"
#include "input/keys/key_event.h"
#include "input/keys/key_state_table.h"
#include "runtime/runtime.h"
#include "sound/device_sounds.h"
#include "speech/speech.h"

#include <set>
#include <string>

namespace tarvika {

// What the main window does after a key went down.
enum class MainKeyOutcome {
    None,
    OpenReview,  // Up or Down alone once the program has been started: open the screen review
    SaveAndEnd,  // Alt+F4: write ram.dat, release the sound objects and end at once
};

// The main window's keys: every key-down silences speech and ends a tone wait; keys reach the
// running program through `keybuffer` with their codes, control keys at key-down and typed
// characters at key-up. `held` is the table of keys down as of the event being handled.
// A modifier's release leaves the typed character to its key's release, and the later releases
// of a braille chord leave the chord's text in `keybuffer`.
class MainWindowKeys {
public:
    MainWindowKeys(RuntimeState& runtime, InputState& input, Speech& speech, DeviceSounds& sounds,
                   const bool& programstarted);

    MainKeyOutcome FormKeyDown(const KeyEvent& key, const KeyStateTable& held);
    // The key typed a character.
    void FormKeyPress(const std::string& typed, const KeyStateTable& held);
    void FormKeyUp(const KeyEvent& key, const KeyStateTable& held);
    // A key came while a handler waits: silence speech and end a tone wait at once.
    void keyArrivedDuringWait();

private:
    RuntimeState& runtime_;
    InputState& input_;
    Speech& speech_;
    DeviceSounds& sounds_;
    const bool& programstarted_;
    std::string lastchar_;
    // The braille keys of the last typed chord that are still down.
    std::set<int> chordKeysStillDown_;
};

// The code of the arrows held: 128 plus Up 1, Down 2, Left 4, Right 8.
int arrowCode(const KeyStateTable& held);

}  // namespace tarvika
