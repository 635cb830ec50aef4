#pragma once

#include "program/game_rules.h"

#include <string>

namespace tarvika {

// The dice game's program variables; CLEAR sets every number to 0 and every string to empty.
struct GameVariables {
    Positions board;  // a1, a2, b1, b2
    double dice = 0;
    double moves = 0;   // rounds begun
    double phase = 0;   // 0 no turn, 1 player 1, 2 player 2, 3 the person against the computer, 4 a piece is chosen
    std::string name1;  // ";" + the typed name + ", "
    std::string name2;
    std::string turntext;
    std::string thrower;
    std::string keytext;
    double counter = 0;

    void clear() { *this = GameVariables{}; }
};

}  // namespace tarvika
