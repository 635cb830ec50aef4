#pragma once

#include "sound/bank/wave_item.h"

#include <vector>

namespace tarvika {

// Every item the program plays: the beep, the clicks and the tone channels of each sound set.
std::vector<WaveItem> defaultSoundBank();

}  // namespace tarvika
