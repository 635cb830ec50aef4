#include "program/game_rules.h"

namespace tarvika {

bool canmove(Side side, Piece piece, const Positions& p)
{
    if (side == Side::One) return (piece == Piece::A ? p.a2 : p.b2) > 2;
    return (piece == Piece::A ? p.a1 : p.b1) < 14;
}

double moveup(double position, double dice, double opponent)
{
    double x = position + dice;
    for (;;) {
        if (x >= opponent) x = 2 * opponent - x - 2;
        if (x >= 1) return x;
        x = 2 - x;
    }
}

double movedown(double position, double dice, double opponent)
{
    double x = position - dice;
    for (;;) {
        if (x <= opponent) x = 2 * opponent - x + 2;
        if (x <= 15) return x;
        x = 30 - x;
    }
}

Outcome outcome(const Positions& p)
{
    const bool aLow = p.a1 == 1 && p.a2 == 2;
    const bool aHigh = p.a1 == 14 && p.a2 == 15;
    const bool bLow = p.b1 == 1 && p.b2 == 2;
    const bool bHigh = p.b1 == 14 && p.b2 == 15;
    if (aLow && bLow) return Outcome::Side1Locked;
    if (aHigh && bHigh) return Outcome::Side2Locked;
    if ((aLow && bHigh) || (aHigh && bLow)) return Outcome::Draw;
    return Outcome::None;
}

namespace {

// Steps 2 to 8 of the computer's choice, on the candidates.
Piece choosePiece(const Positions& p, double trya, double tryb)
{
    if (trya == 0) return Piece::B;
    if (tryb == 0) return Piece::A;
    // Keep a lock already held, or make one.
    if (p.a2 == 2 || tryb == 2) return Piece::B;
    if (p.b2 == 2 || trya == 2) return Piece::A;
    // Both pieces pressed against side 1's: move the one further back while it stays out of reach.
    if (p.a2 - p.a1 == 1 && p.b2 - p.b1 == 1) {
        if (p.a2 < p.b2 && tryb < 12) return Piece::B;
        if (p.b2 < p.a2 && trya < 12) return Piece::A;
    }
    const double da = trya - p.a1;
    const double db = tryb - p.b1;
    if (da != db) {
        if (trya < p.a2) return Piece::A;
        if (tryb < p.b2) return Piece::B;
        return trya < tryb ? Piece::A : Piece::B;
    }
    const double ga = p.a2 - p.a1;
    const double gb = p.b2 - p.b1;
    if (ga > gb) return Piece::A;
    if (ga < gb) return Piece::B;
    if (p.a2 > 10 && p.a2 > p.b2) return Piece::A;
    if (p.b2 > 10 && p.b2 > p.a2) return Piece::B;
    return trya < tryb ? Piece::A : Piece::B;
}

}  // namespace

ComputerMove computermove(const Positions& p, double dice)
{
    ComputerMove move;
    // A piece that may not move has no candidate. Testing "may move" rather than only the locked
    // field 14 keeps a damaged saved game (side 1 beyond 14) from walking an empty corridor forever.
    move.trya = canmove(Side::Two, Piece::A, p) ? movedown(p.a2, dice, p.a1) : 0;
    move.tryb = canmove(Side::Two, Piece::B, p) ? movedown(p.b2, dice, p.b1) : 0;
    move.piece = choosePiece(p, move.trya, move.tryb);
    move.position = move.piece == Piece::A ? move.trya : move.tryb;
    return move;
}

}  // namespace tarvika
