#include "program/game_rules.h"

#include <gtest/gtest.h>

namespace tarvika {
namespace {

TEST(GameRules, PiecesWalkTheirCorridorTurningAtBothEnds)
{
    struct Case {
        double position, dice, opponent, up, down;
    };
    // moveup(p, d, o) and the mirror image movedown(16 - p, d, 16 - o) = 16 - moveup.
    const Case cases[] = {{5, 6, 7, 1, 15}, {1, 6, 3, 1, 15}, {8, 3, 10, 7, 9}, {3, 4, 9, 7, 9}};
    for (const Case& c : cases) {
        EXPECT_EQ(moveup(c.position, c.dice, c.opponent), c.up) << c.position << " " << c.dice << " " << c.opponent;
        EXPECT_EQ(movedown(16 - c.position, c.dice, 16 - c.opponent), c.down);
    }
    EXPECT_EQ(movedown(15, 6, 13), 15);
    EXPECT_EQ(movedown(10, 2, 8), 10);
    EXPECT_EQ(movedown(12, 5, 3), 7);
    EXPECT_EQ(movedown(4, 3, 2), 5);
}

TEST(GameRules, EveryThrowEndsInsideTheCorridorOfAPieceThatMayMove)
{
    for (double own = 1; own <= 14; ++own)
        for (double opponent = own + 1; opponent <= 15; ++opponent)
            for (double dice = 1; dice <= 6; ++dice) {
                if (opponent > 2) {
                    const double up = moveup(own, dice, opponent);
                    EXPECT_TRUE(up >= 1 && up < opponent) << own << " " << opponent << " " << dice;
                }
                if (own < 14) {
                    const double down = movedown(opponent, dice, own);
                    EXPECT_TRUE(down > own && down <= 15) << own << " " << opponent << " " << dice;
                }
            }
}

TEST(GameRules, OnlyALockedPieceIsRefused)
{
    EXPECT_FALSE(canmove(Side::One, Piece::A, {1, 2, 1, 15}));
    EXPECT_TRUE(canmove(Side::One, Piece::A, {1, 3, 1, 15}));
    EXPECT_TRUE(canmove(Side::One, Piece::B, {1, 2, 1, 15}));
    EXPECT_FALSE(canmove(Side::Two, Piece::B, {1, 15, 14, 15}));
    EXPECT_TRUE(canmove(Side::Two, Piece::A, {1, 15, 14, 15}));
    const double a2 = moveup(1, 6, 3);
    EXPECT_TRUE(a2 == 1 || a2 == 2);
}

TEST(GameRules, TwoLockedPiecesEndTheGame)
{
    EXPECT_EQ(outcome({1, 2, 1, 2}), Outcome::Side1Locked);
    EXPECT_EQ(outcome({14, 15, 14, 15}), Outcome::Side2Locked);
    EXPECT_EQ(outcome({1, 2, 14, 15}), Outcome::Draw);
    EXPECT_EQ(outcome({14, 15, 1, 2}), Outcome::Draw);
    EXPECT_EQ(outcome({1, 2, 5, 9}), Outcome::None);
    EXPECT_EQ(outcome({3, 4, 14, 15}), Outcome::None);
    EXPECT_EQ(outcome({1, 15, 1, 15}), Outcome::None);
}

TEST(GameRules, ComputerChoosesItsPieceStepByStep)
{
    struct Case {
        Positions p;
        double dice, trya, tryb;
        Piece piece;
        double to;
    };
    const Piece a = Piece::A, b = Piece::B;
    const Case cases[] = {
        {{1, 15, 1, 15}, 6, 9, 9, b, 9},    // 8, last rule
        {{14, 15, 3, 8}, 2, 0, 6, b, 6},    // 2
        {{3, 8, 14, 15}, 2, 6, 0, a, 6},    // 3
        {{1, 2, 1, 5}, 3, 5, 2, b, 2},      // 4
        {{1, 3, 1, 2}, 1, 2, 3, a, 2},      // 5
        {{2, 3, 3, 4}, 1, 4, 5, b, 5},      // 6
        {{6, 7, 3, 4}, 2, 9, 6, a, 9},      // 6
        {{5, 9, 4, 9}, 3, 6, 6, a, 6},      // 7
        {{1, 3, 1, 4}, 3, 4, 3, b, 3},      // 7
        {{1, 3, 2, 3}, 2, 3, 5, a, 3},      // 7, unchanged
        {{1, 4, 2, 3}, 1, 3, 4, a, 3},      // 8, distances
        {{1, 3, 1, 5}, 2, 3, 3, b, 3},      // 8, distances
        {{2, 11, 1, 10}, 1, 10, 9, a, 10},  // 8, piece far back
        {{1, 3, 9, 11}, 2, 3, 11, b, 11},   // 8, piece far back, unchanged
        {{1, 3, 2, 4}, 2, 3, 4, a, 3},      // 8, last rule
    };
    for (const Case& c : cases) {
        const ComputerMove move = computermove(c.p, c.dice);
        const std::string where = std::to_string(c.p.a1) + " " + std::to_string(c.p.a2) + " " +
                                  std::to_string(c.p.b1) + " " + std::to_string(c.p.b2);
        EXPECT_EQ(move.trya, c.trya) << where;
        EXPECT_EQ(move.tryb, c.tryb) << where;
        EXPECT_EQ(move.piece, c.piece) << where;
        EXPECT_EQ(move.position, c.to) << where;
    }
}

TEST(GameRules, ComputerWithADamagedBoardStillAnswers)
{
    // Side 1's piece beyond field 14 leaves the computer's piece no corridor: it is not a candidate.
    const ComputerMove move = computermove({15, 15, 3, 8}, 1);
    EXPECT_EQ(move.trya, 0);
    EXPECT_EQ(move.piece, Piece::B);
}

}  // namespace
}  // namespace tarvika
