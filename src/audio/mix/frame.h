#pragma once

#include <cstdint>
#include <limits>

namespace tarvika {

// A place on the audio clock: the number of frames of the mix before it. The mix runs at one rate,
// so a frame is 1/48000 s of what the listener hears.
using Frame = std::int64_t;

inline constexpr int kMixRate = 48000;
// A mono sound placed at the centre of the stereo mix: -3 dB on either side (constant power), as a
// centred source has always sounded; a full-scale mono voice then cannot clip the mix alone.
inline constexpr float kCentrePan = 0.70710678f;
// A sound without an end, or no frame at all.
inline constexpr Frame kForever = std::numeric_limits<Frame>::max() / 4;

inline constexpr Frame framesForMs(std::int64_t ms)
{
    return ms * kMixRate / 1000;
}

}  // namespace tarvika
