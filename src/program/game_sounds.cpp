/*
 * Plays the game's cues as tone sequences on the given machine, one call per step with its tones,
 * set and milliseconds. Steps passing kPreviousSet inherit the set of the call before, so their
 * order matters.
 */
#include "program/game_sounds.h"

namespace tarvika {

namespace {

constexpr double kPreviousSet = 10;

}  // namespace

void playJingle(BasicMachine& m)
{
    // The first step inherits the set left by the sound before the jingle; set 1 applies from the
    // second.
    m.sound({0}, kPreviousSet, 200);
    m.sound({700}, 1, 70);
    m.sound({900}, kPreviousSet, 70);
    m.sound({1100}, kPreviousSet, 70);
    m.sound({0}, kPreviousSet, 200);
}

void playEdgeTone(BasicMachine& m)
{
    m.sound({700}, 0, 80);
    m.sound({1000}, kPreviousSet, 80);
}

void playThrowSweep(BasicMachine& m)
{
    for (double hertz = 500; hertz <= 1000; hertz += 100) m.sound({hertz}, 9, 80);
}

void playRefusalChords(BasicMachine& m)
{
    for (int i = 0; i < 4; ++i) m.sound({500, 1000, 1500, 2000}, 1, 100);
}

void playFanfare(BasicMachine& m)
{
    m.sound({1000, 500}, 1, 225);
    m.sound({1250, 625}, kPreviousSet, 225);
    m.sound({1500, 750}, kPreviousSet, 225);
    m.sound({2000, 1000}, kPreviousSet, 760);
}

void playDrawSound(BasicMachine& m)
{
    for (int run = 0; run < 8; ++run)
        for (double hertz = 200; hertz <= 1400; hertz += 100) m.sound({hertz}, 3, 15);
}

void playClosingSweep(BasicMachine& m)
{
    // Both ends sound: 3500 down to 50 by 50 makes 70 tones, 1750 ms in all.
    for (double hertz = 3500; hertz >= 50; hertz -= 50) m.sound({hertz}, 3, 25);
}

}  // namespace tarvika
