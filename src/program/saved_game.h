#pragma once

#include "program/basic_machine.h"
#include "program/game_variables.h"

namespace tarvika {

// The interrupted game kept in the memory image at addresses 262 to 295, one byte a number
// (48 + the value) and one byte a character:
//   262 phase, 263 a1, 264 a2, 265 b1, 266 b2,
//   267 length of the text of moves, 268.. that text,
//   274 length of name1, 275.. name1, 285 length of name2, 286.. name2.
namespace savedgame {
constexpr int kPhase = 262;
constexpr int kFirst = 262;
constexpr int kLast = 295;
}  // namespace savedgame

// Writes the variables into the memory image, in the order of the layout.
void writeSavedGame(BasicMachine& m, const GameVariables& v);

// True when the memory image holds a saved game. A phase byte of 0 was never written by the game:
// a fresh memory image holds no saved game.
bool hasSavedGame(BasicMachine& m);

// Reads phase, positions, moves and names back. `keytext` and `counter` are used on the way.
void readSavedGame(BasicMachine& m, GameVariables& v);

}  // namespace tarvika
