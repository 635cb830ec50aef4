#pragma once

#include <cstdint>

namespace tarvika {

// The device sounds' switch and volume, and what the tone player remembers between calls.
struct SoundState {
    bool tarvikasounds = true;
    std::int32_t sndvolume = 0;
    bool soundwaiting = false;
    std::uint8_t lastsoundset = 1;
    std::int32_t lastduration = 1;
};

}  // namespace tarvika
