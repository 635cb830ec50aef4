#pragma once

#include "input/braille/braille_table.h"
#include "input/echo/key_names.h"

#include <string>

namespace tarvika {

// Keyboard state shared by the windows that take keys.
struct InputState {
    bool braillemode = false;
    std::string brailleprefix;
    std::string brailledots;     // the cell of the chord being typed, "" between chords
    BrailleTable brailletable;   // read once at start-up
    KeyNameTable keynames;       // read once at start-up
};

}  // namespace tarvika
