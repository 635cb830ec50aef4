#pragma once

#include <cstdint>
#include <vector>

namespace tarvika {

// Samples in one period of a tone wave: played at 64 samples per second per hertz, it sounds at
// the requested pitch.
constexpr int kTonePeriod = 64;
constexpr int kTonePeriods = 16;
// The rate stored in the wave; the player sets the real one.
constexpr std::uint32_t kToneRate = kTonePeriod * 440;
// Loudest sample of one tone: four tones of a chord add up to no more than full scale.
constexpr double kTonePeak = 0.25;

// The sound sets that have tone items, and how many tone channels each has.
struct ToneSet {
    int set;
    int channels;
};
const std::vector<ToneSet>& toneSets();

// The looped RIFF WAVE image shared by every channel of `set`.
std::vector<std::uint8_t> toneWave(int set);

}  // namespace tarvika
