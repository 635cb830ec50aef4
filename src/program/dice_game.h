#pragma once

#include "program/basic_machine.h"

namespace tarvika {

// Runs the built-in dice game from its greeting to one of its ends: a finished game, the key "e"
// or a saved game that cannot be continued. The game's state between runs is the memory image.
void runDiceGame(BasicMachine& machine);

}  // namespace tarvika
