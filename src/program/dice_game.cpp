/*
 * Plays the dice game as a loop over places: run() carries out one place, and the Place it returns
 * is where the game goes next. Key waits happen in keyRoutine(), deep inside the turns, so "n" and
 * "e" leave by throwing JumpTo, which run() turns into the next place. The board, names, phase,
 * last throw and last key are shared through v_, which saveAndEnd() writes as the saved game and
 * resumeCheck() reads back. Sound, speech, keys and chance go through the BasicMachine.
 */
#include "program/dice_game.h"

#include "program/dialogue.h"
#include "program/game_rules.h"
#include "program/game_sounds.h"
#include "program/game_variables.h"
#include "program/saved_game.h"
#include "runtime/basic_functions.h"

#include <cmath>

namespace tarvika {

namespace {

// The pause between two ticks while waiting; a key ends it early.
constexpr int kClickMs = 70;
constexpr std::size_t kLongestStoredName = 10;  // ";" + 7 letters + ", "

// Where the program goes next. Every routine that ends in a jump returns the place it jumps to.
enum class Place {
    StartUp,
    NewGame,
    Names,
    RoundStartTwoPlayers,
    Player2Turn,
    RoundStartAgainstComputer,
    ComputerTurn,
    WinTwoPlayers,
    WinAgainstComputer,
    Draw,
    ResetAndSave,
    SaveAndEnd,
};

// Who made the move that the outcome check looks at.
enum class Mover { Player1, Player2, Person, Computer };

// The keys "n" and "e" leave whatever routine waits for a key; the calls pending then are dropped.
struct JumpTo {
    Place place;
};

class DiceGame {
public:
    explicit DiceGame(BasicMachine& machine) : m_(machine), say_(dialogue()) {}

    // SaveAndEnd ends the loop instead of being carried out in it, so a finished game and a thrown
    // "e" both come to the one saveAndEnd() call below.
    void run()
    {
        Place place = Place::StartUp;
        while (place != Place::SaveAndEnd) {
            try {
                place = carryOut(place);
            } catch (const JumpTo& jump) {
                place = jump.place;
            }
        }
        saveAndEnd();
    }

private:
    Place carryOut(Place place)
    {
        switch (place) {
        case Place::StartUp: return startUp();
        case Place::NewGame: return newGame();
        case Place::Names: return names();
        case Place::RoundStartTwoPlayers: return roundStartTwoPlayers();
        case Place::Player2Turn: return player2Turn();
        case Place::RoundStartAgainstComputer: return roundStartAgainstComputer();
        case Place::ComputerTurn: return computerTurn();
        case Place::WinTwoPlayers: return winTwoPlayers();
        case Place::WinAgainstComputer: return winAgainstComputer();
        case Place::Draw: return draw();
        case Place::ResetAndSave: return resetAndSave();
        case Place::SaveAndEnd: break;
        }
        return Place::SaveAndEnd;
    }

    void print(const std::string& text, std::uint8_t mode) { m_.print(text, mode); }
    // Takes the value first, as print() does, while BasicMachine takes the mode first. Both types
    // convert to each other, so swapped arguments would compile.
    void printNumber(double value, std::uint8_t mode) { m_.printNumber(mode, value); }

    // ---- Start-up -------------------------------------------------------------------------------

    Place startUp()
    {
        m_.randomize();
        v_.clear();
        v_.counter = basicval(basicleft(m_.time(), 2));
        const double hour = v_.counter;
        // Hours 9 to 17 get the day greeting and 3 to 8 the morning one; 18 to 23 and 0 to 2 fall
        // through to the evening.
        if (hour > 8 && hour < 18) {
            print(say_.greetingDay, 0);
        } else if (hour > 2 && hour < 9) {
            print(say_.greetingMorning, 0);
        } else {
            print(say_.greetingEvening, 0);
        }
        v_.name1 = " ";
        v_.name2 = " ";
        // Nothing has been thrown yet, but diceRattle() takes its length from the dice: 3 gives
        // ten pairs of clicks, for counter 0 to 9.
        v_.dice = 3;
        diceRattle();
        print(say_.title, 0);
        if (hasSavedGame(m_)) return resumeCheck();
        m_.click(19);
        keyRoutine();
        return Place::NewGame;  // whatever key it was
    }

    Place resumeCheck()
    {
        readSavedGame(m_, v_);
        playJingle(m_);
        print(say_.resumed, 1);
        printNumber(v_.moves, 1);
        print(say_.fullStop, 0);
        playJingle(m_);
        if (v_.phase == 3) {
            print(say_.againstComputer, 0);
        } else {
            print(say_.players, 1);
            print(v_.name1, 1);
            print(say_.playersAnd, 1);
            print(v_.name2, 0);
        }
        // Phases 1 to 3 go back to the start of the turn they stand for, with a new throw. Any
        // other value has no turn to return to and ends in a cleared saved game.
        const double phase = std::trunc(v_.phase);
        if (phase == 1) return Place::RoundStartTwoPlayers;
        if (phase == 2) return Place::Player2Turn;
        if (phase == 3) return Place::RoundStartAgainstComputer;
        return Place::ResetAndSave;
    }

    // ---- The key routine and its commands -------------------------------------------------------

    // Drops stale keys, then ticks until a key comes. The commands s, p and ? are answered here and
    // the wait goes on; n and e jump away; any other key is handed back in keytext.
    void keyRoutine()
    {
        while (!m_.key().empty()) {
        }
        for (;;) {
            for (;;) {
                // One tick for each pass. key() does not wait, so without awaitKey() below this
                // loop would spin.
                m_.click(9);
                v_.keytext = m_.key();
                if (!v_.keytext.empty()) break;
                m_.awaitKey(kClickMs);
            }
            const std::string& key = v_.keytext;
            if (key == "s") {
                movesReport();
            } else if (key == "n") {
                throw JumpTo{Place::NewGame};
            } else if (key == "p") {
                rules();
            } else if (key == "?") {
                codes();
            } else if (key == "e") {
                // Phase 4, when a throw waits for its piece, is left out: "e" is then handed back
                // and choosePiece() ignores it. A game saved at that point could not be resumed,
                // since resumeCheck() has no place for phase 4.
                if (v_.phase >= 0 && v_.phase < 4) throw JumpTo{Place::SaveAndEnd};
                return;
            } else {
                return;
            }
        }
    }

    void movesReport()
    {
        playJingle(m_);
        print(say_.movesUsed, 1);
        printNumber(v_.moves, 0);
        m_.click(19);
    }

    void rules()
    {
        m_.sleep(900);
        print(say_.rulesIntro, 0);
        playJingle(m_);
        for (const std::string& line : say_.rules) {
            print(line, 0);
            playJingle(m_);
        }
        // The key "p" therefore gives the codes after the rules.
        codes();
    }

    void codes()
    {
        m_.sleep(900);
        print(say_.codesTitle, 0);
        playJingle(m_);
        for (const std::string& line : say_.codes) {
            print(line, 0);
            playJingle(m_);
        }
    }

    // ---- New game and names ---------------------------------------------------------------------

    Place newGame()
    {
        v_.board = {1, 15, 1, 15};
        v_.moves = 0;
        // Phase 0 means that no turn has begun; "e" can still leave from the question below.
        v_.phase = 0;
        print(say_.howManyPlayers, 0);
        m_.click(19);
        for (;;) {
            keyRoutine();
            if (v_.keytext == "2") return Place::Names;
            if (v_.keytext == "1") return Place::RoundStartAgainstComputer;
        }
    }

    // Asks until the stored form ";name, " fits in 10 bytes, repeating the prompt after a refusal.
    void askName(std::string& name, const std::string& prompt, const std::string& tooLong)
    {
        for (;;) {
            print(prompt, 0);
            m_.beep();
            print("", 0);
            m_.input(name, 0);
            // The stored name carries its own pauses, so it can be put straight into a sentence
            // such as ";jano, hraj!".
            name = say_.nameOpening + name + say_.nameClosing;
            // Counts bytes, one for each letter in Windows-1250: 7 letters make 1 + 7 + 2 = 10 and
            // pass, 8 make 11 and are refused.
            if (name.size() <= kLongestStoredName) break;
            print(tooLong, 0);
        }
        print(name, 0);
    }

    Place names()
    {
        askName(v_.name1, say_.askName1, say_.nameTooLong1);
        askName(v_.name2, say_.askName2, say_.nameTooLong2);
        return Place::RoundStartTwoPlayers;
    }

    // ---- Rounds and turns -----------------------------------------------------------------------

    Place roundStartTwoPlayers()
    {
        // Counts rounds, not single moves: player2Turn() and computerTurn() leave it alone.
        v_.moves += 1;
        v_.turntext = v_.name1 + say_.play;
        // Set before turn(), whose key wait can end in a save; the saved phase decides whose turn
        // is resumed.
        v_.phase = 1;
        turn();
        return choosePiece(Side::One, Mover::Player1);
    }

    Place player2Turn()
    {
        v_.turntext = v_.name2 + say_.play;
        v_.phase = 2;
        turn();
        return choosePiece(Side::Two, Mover::Player2);
    }

    Place roundStartAgainstComputer()
    {
        v_.moves += 1;
        v_.turntext = say_.playAgainstComputer;
        v_.phase = 3;
        turn();
        return choosePiece(Side::One, Mover::Person);
    }

    // Line 420: the rattle, who plays, the board, then the throw prompt until "k" throws.
    void turn()
    {
        // Rattles for the previous throw, as v_.dice changes only in throwDice().
        diceRattle();
        print(v_.turntext, 0);
        dataDisplay();
        throwPrompt();
        for (;;) {
            keyRoutine();
            if (v_.keytext == "z") {
                dataDisplay();
                m_.click(19);
            } else if (v_.keytext == "k") {
                v_.thrower = say_.thrownByPerson;
                throwDice();
                piecePrompt();
                return;
            }
        }
    }

    void throwPrompt()
    {
        // The prompts fade out as the players learn the game: this one is spoken in rounds 1 and
        // 2, the piece prompt up to round 3 and the words around the throw up to round 4. The
        // click and the number itself remain.
        if (v_.moves < 3) print(say_.throwPrompt, 0);
        m_.click(19);
    }

    void piecePrompt()
    {
        if (v_.moves < 4) print(say_.piecePrompt, 0);
        m_.click(19);
    }

    // Line 320.
    void throwDice()
    {
        playThrowSweep(m_);
        // With rnd(1) from 0 to below 1 this gives 1 to 6; 0.5, for example, gives trunc(3) + 1 =
        // 4.
        v_.dice = std::trunc(m_.rnd(1) * 6) + 1;
        if (v_.moves < 5) {
            print(say_.threw, 1);
            print(v_.thrower, 1);
            print(say_.number, 0);
        }
        printNumber(v_.dice, 0);
    }

    // Line 340: "z" at the piece prompt.
    void repeatedThrow()
    {
        // Sounds like a throw but draws no new number, so "z" cannot be used to get a better one.
        playThrowSweep(m_);
        print(say_.repeatedThrow, 1);
        printNumber(v_.dice, 0);
    }

    // Lines 540, 620 and 720.
    Place choosePiece(Side side, Mover mover)
    {
        for (;;) {
            // From here until the next turn begins the phase is 4, which keeps "e" from leaving
            // between the throw and the move.
            v_.phase = 4;
            keyRoutine();
            if (v_.keytext == "z") {
                dataDisplay();
                repeatedThrow();
                print(v_.turntext, 0);
                m_.click(19);
                continue;
            }
            if (v_.keytext != "a" && v_.keytext != "b") continue;
            const Piece piece = v_.keytext == "a" ? Piece::A : Piece::B;
            // The throw plays no part in this test: a piece of side 1 is stuck when its opponent
            // on the same track is at 2 or below, one of side 2 when it is at 14 or above. After a
            // refusal the same throw waits for another choice.
            if (!canmove(side, piece, v_.board)) {
                refusal();
                continue;
            }
            move(side, piece);
            return outcomeCheck(mover);
        }
    }

    // Side 1 counts up and side 2 down, each turning back before the opponent's piece on the same
    // track. From 5 with a throw of 5 against a piece at 9, moveup() gets 10 and returns 2 * 9 -
    // 10 - 2 = 6: the steps are 6, 7, 8, 7, 6.
    void move(Side side, Piece piece)
    {
        Positions& p = v_.board;
        if (side == Side::One) {
            double& own = piece == Piece::A ? p.a1 : p.b1;
            own = moveup(own, v_.dice, piece == Piece::A ? p.a2 : p.b2);
        } else {
            double& own = piece == Piece::A ? p.a2 : p.b2;
            own = movedown(own, v_.dice, piece == Piece::A ? p.a1 : p.b1);
        }
    }

    void refusal()
    {
        playRefusalChords(m_);
        print(say_.refused, 0);
        m_.click(19);
    }

    // Line 790: the computer throws and moves without a word; the person hears it on the board.
    Place computerTurn()
    {
        v_.thrower = say_.thrownByComputer;
        throwDice();
        // The chosen position is already final, bounces included, so it is stored without going
        // through move(). No key is waited for in this turn; keys pressed meanwhile are dropped by
        // the next keyRoutine().
        const ComputerMove choice = computermove(v_.board, v_.dice);
        (choice.piece == Piece::A ? v_.board.a2 : v_.board.b2) = choice.position;
        return outcomeCheck(Mover::Computer);
    }

    Place outcomeCheck(Mover mover)
    {
        // Decides between names and "si"/"som" for the winner, and which closing sentence is
        // spoken.
        const bool twoPlayers = mover == Mover::Player1 || mover == Mover::Player2;
        switch (outcome(v_.board)) {
        case Outcome::Side1Locked:
            // From here the turn text holds the winner, the side that is not locked, for the win
            // routines to print.
            v_.turntext = twoPlayers ? v_.name2 : say_.thrownByComputer;
            return twoPlayers ? Place::WinTwoPlayers : Place::WinAgainstComputer;
        case Outcome::Side2Locked:
            v_.turntext = twoPlayers ? v_.name1 : say_.thrownByPerson;
            return twoPlayers ? Place::WinTwoPlayers : Place::WinAgainstComputer;
        case Outcome::Draw: return Place::Draw;
        case Outcome::None: break;
        }
        // Nobody is locked in, so the turn passes on. Player 2 and the computer close a round, and
        // the next place counts a new one.
        switch (mover) {
        case Mover::Player1: return Place::Player2Turn;
        case Mover::Player2: return Place::RoundStartTwoPlayers;
        case Mover::Person: return Place::ComputerTurn;
        case Mover::Computer: break;
        }
        return Place::RoundStartAgainstComputer;
    }

    // ---- The board and the small sounds ---------------------------------------------------------

    // Line 260: each position on a line of its own; the edge tone before a piece locked at its own
    // end, a beep before a piece on the opponent's half.
    void dataDisplay()
    {
        const Positions& p = v_.board;
        print(say_.track1, 0);
        showSide1(p.a1, p.a2);
        showSide2(p.a1, p.a2);
        m_.sleep(800);
        print(say_.track2, 0);
        showSide1(p.b1, p.b2);
        showSide2(p.b1, p.b2);
    }

    // An opponent at 2 leaves this piece nowhere but 1, so the tone stands for a lock and takes
    // the place of the beep. Field 8 is the middle of the 15 and gets no beep from either side.
    void showSide1(double own, double opponent)
    {
        if (opponent == 2) {
            playEdgeTone(m_);
        } else if (own > 8) {
            m_.beep();
        }
        printNumber(own, 0);
    }

    // The mirror of showSide1(). Both take side 1's piece first, so here the opponent comes before
    // the own piece.
    void showSide2(double opponent, double own)
    {
        if (opponent == 14) {
            playEdgeTone(m_);
        } else if (own < 8) {
            m_.beep();
        }
        printNumber(own, 0);
    }

    void diceRattle()
    {
        // Three more pairs of clicks for each point of the dice, plus one: a 1 gives 4 pairs, a 6
        // gives 19. The loop runs on the shared counter and overwrites what it held.
        for (v_.counter = 0; v_.counter <= 3 * v_.dice; v_.counter += 1) {
            m_.click(9);
            m_.click(13);
        }
    }

    // ---- The end of a game ----------------------------------------------------------------------

    Place winTwoPlayers()
    {
        playFanfare(m_);
        print(say_.gameEnds, 1);
        // The stored name brings its own pauses: "hra končí. " + ";jano, " + " zvíťazil. bolo
        // použitých", then the rounds.
        print(v_.turntext, 1);
        print(say_.wonByPlayer, 1);
        printNumber(v_.moves, 1);
        print(say_.movesSuffix, 0);
        return Place::ResetAndSave;
    }

    Place winAgainstComputer()
    {
        playFanfare(m_);
        print(say_.gameEnds, 1);
        print(v_.turntext, 1);
        print(say_.wonAgainstComputer, 1);
        printNumber(v_.moves, 1);
        print(say_.movesSuffix, 0);
        return Place::ResetAndSave;
    }

    Place draw()
    {
        playDrawSound(m_);
        print(say_.draw, 1);
        printNumber(v_.moves, 1);
        print(say_.movesSuffix, 0);
        return Place::ResetAndSave;
    }

    // A finished game leaves a saved game that says no game is under way.
    Place resetAndSave()
    {
        v_.clear();
        // Blank names are put in after clear(), the same starting state that startUp() sets.
        v_.name1 = " ";
        v_.name2 = " ";
        return Place::SaveAndEnd;
    }

    void saveAndEnd()
    {
        // Saved before the closing sound, so the game is already stored while the sweep plays.
        writeSavedGame(m_, v_);
        playClosingSweep(m_);
    }

    // Borrowed from the caller of runDiceGame() and used until the closing sweep, so it must
    // outlive the game.
    BasicMachine& m_;
    const Dialogue& say_;
    GameVariables v_;
};

}  // namespace

void runDiceGame(BasicMachine& machine)
{
    DiceGame(machine).run();
}

}  // namespace tarvika
