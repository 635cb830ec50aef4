#pragma once

#include "program/basic_machine.h"

namespace tarvika {

// The dice game's tone sequences. A sound set above 9 repeats the previous call's set.
void playJingle(BasicMachine& m);
void playEdgeTone(BasicMachine& m);
void playThrowSweep(BasicMachine& m);
void playRefusalChords(BasicMachine& m);
void playFanfare(BasicMachine& m);
void playDrawSound(BasicMachine& m);
void playClosingSweep(BasicMachine& m);

}  // namespace tarvika
