#pragma once

#include "input/keys/key_event.h"

class QKeyEvent;

namespace tarvika {

// The virtual-key code, scan code, modifiers and typed text of a Qt key event. The six braille
// keys, the digit row and the punctuation keys are known by their position (so any layout works);
// letters by the letter they type; named keys by their Qt key. Synthetic events without a scan
// code are mapped from the Qt key alone. Delete types no character.
KeyEvent toKeyEvent(const QKeyEvent& event);

}  // namespace tarvika
