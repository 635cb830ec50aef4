#pragma once

#include <array>
#include <string>

namespace tarvika {

// Everything the dice game says, in Windows-1250. The texts are spelled the way they are to be
// spoken (phonetic forms such as "ďeň", "ňie", "muože"); a leading "," or ";" is a spoken pause.
struct Dialogue {
    std::string greetingDay, greetingMorning, greetingEvening;
    std::string title;
    std::string movesUsed;
    std::string rulesIntro;
    std::array<std::string, 6> rules;  // lines 80 to 130
    std::string codesTitle;
    std::array<std::string, 9> codes;  // lines 150 to 230
    std::string refused;
    std::string howManyPlayers;
    std::string askName1, nameTooLong1, askName2, nameTooLong2;
    std::string play, playAgainstComputer;
    std::string throwPrompt, piecePrompt;
    std::string threw, number, thrownByPerson, thrownByComputer, repeatedThrow;
    std::string track1, track2;
    std::string gameEnds, wonByPlayer, wonAgainstComputer, movesSuffix, draw;
    std::string resumed, fullStop, againstComputer, players, playersAnd;
    std::string nameOpening, nameClosing;
};

const Dialogue& dialogue();

}  // namespace tarvika
