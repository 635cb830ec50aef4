#pragma once

namespace tarvika {

// The dice game's board: two tracks of fields 1 to 15. Side 1's pieces start on field 1 and walk
// up, side 2's start on 15 and walk down; `a` pieces use track 1, `b` pieces track 2. Positions
// are whole numbers held in doubles, as the program's variables hold them.

enum class Side { One = 1, Two = 2 };
enum class Piece { A, B };
enum class Outcome { None, Side1Locked, Side2Locked, Draw };

struct Positions {
    double a1 = 0;
    double a2 = 0;
    double b1 = 0;
    double b2 = 0;
};

// True when the side's piece is not locked at its own end by the opponent's piece.
bool canmove(Side side, Piece piece, const Positions& p);

// A side-1 piece walks `dice` fields up in the corridor 1 .. opponent-1, turning back at both ends.
double moveup(double position, double dice, double opponent);
// A side-2 piece walks `dice` fields down in the corridor opponent+1 .. 15, turning at both ends.
double movedown(double position, double dice, double opponent);

// Whether the game ends after a move: two locked pieces end it.
Outcome outcome(const Positions& p);

struct ComputerMove {
    Piece piece = Piece::A;
    double position = 0;  // the chosen piece's new position
    double trya = 0;      // candidate positions; 0 for a piece that cannot move
    double tryb = 0;
};

// The computer plays side 2: it picks the piece to move after throwing `dice`.
ComputerMove computermove(const Positions& p, double dice);

}  // namespace tarvika
