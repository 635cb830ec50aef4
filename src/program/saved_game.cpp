#include "program/saved_game.h"

#include "runtime/basic_error.h"
#include "runtime/basic_functions.h"

namespace tarvika {

namespace {

constexpr int kDigitZero = 48;
constexpr int kMovesLength = 267;
constexpr int kName1Length = 274;
constexpr int kName2Length = 285;

void pokeText(BasicMachine& m, int lengthAddress, const std::string& text)
{
    m.poke(lengthAddress, kDigitZero + static_cast<double>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i)
        m.poke(lengthAddress + 1 + static_cast<double>(i), basicasc(basicmid(text, static_cast<double>(i + 1), 1)));
}

// At least one character is read, however small the length byte.
std::string peekText(BasicMachine& m, int lengthAddress, double& counter)
{
    std::string text;
    counter = 1;
    do {
        text += basicchr(m.peek(lengthAddress + counter));
        counter += 1;
    } while (m.peek(lengthAddress) - kDigitZero >= counter);
    return text;
}

}  // namespace

void writeSavedGame(BasicMachine& m, const GameVariables& v)
{
    m.poke(savedgame::kPhase, kDigitZero + v.phase);
    m.poke(263, kDigitZero + v.board.a1);
    m.poke(264, kDigitZero + v.board.a2);
    m.poke(265, kDigitZero + v.board.b1);
    m.poke(266, kDigitZero + v.board.b2);
    pokeText(m, kMovesLength, m.str(v.moves));
    pokeText(m, kName1Length, v.name1);
    pokeText(m, kName2Length, v.name2);
}

bool hasSavedGame(BasicMachine& m)
{
    const int phaseByte = m.peek(savedgame::kPhase);
    return phaseByte != 0 && phaseByte != kDigitZero;
}

void readSavedGame(BasicMachine& m, GameVariables& v)
{
    v.phase = m.peek(savedgame::kPhase) - kDigitZero;
    v.board.a1 = m.peek(263) - kDigitZero;
    v.board.a2 = m.peek(264) - kDigitZero;
    v.board.b1 = m.peek(265) - kDigitZero;
    v.board.b2 = m.peek(266) - kDigitZero;
    v.keytext = peekText(m, kMovesLength, v.counter);
    // The saved game is used as read: a move count that is no number counts as 0, also one that
    // VAL would refuse (a "%" with no hexadecimal number after it), so a damaged image never stops
    // the game from starting.
    try {
        v.moves = basicval(v.keytext);
    } catch (const BasicError&) {
        v.moves = 0;
    }
    v.name1 = peekText(m, kName1Length, v.counter);
    v.name2 = peekText(m, kName2Length, v.counter);
}

}  // namespace tarvika
