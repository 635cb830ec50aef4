#pragma once

#include "audio/mix/frame.h"
#include "audio/mix/wave.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

namespace tarvika::test {

constexpr float kTonePeak = 0.25f;
// Above the rounding of silence, below anything meant to be heard.
constexpr int kLoud = 64;

// Sixteen periods of 64 samples of a sine, as the tone waves are made.
inline std::shared_ptr<const Wave> sineWave(double rate = 48000, int periods = 16)
{
    auto wave = std::make_shared<Wave>();
    wave->rate = rate;
    for (int n = 0; n < 64 * periods; ++n)
        wave->samples.push_back(kTonePeak * static_cast<float>(std::sin(2 * std::numbers::pi * n / 64)));
    return wave;
}

// Mono 16-bit samples of a sine of `hertz` at `rate`.
inline std::vector<std::int16_t> sineSamples(double seconds, double hertz, int rate = 22050, double peak = 8000)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(peak * std::sin(2 * std::numbers::pi * hertz * double(i) / rate));
    return samples;
}

inline Frame firstLoud(const std::vector<std::int16_t>& left, Frame from = 0, Frame to = INT64_MAX)
{
    for (Frame i = from; i < std::min<Frame>(to, std::ssize(left)); ++i)
        if (std::abs(left[i]) > kLoud) return i;
    return -1;
}

inline Frame lastLoud(const std::vector<std::int16_t>& left, Frame from = 0, Frame to = INT64_MAX)
{
    for (Frame i = std::min<Frame>(to, std::ssize(left)) - 1; i >= from; --i)
        if (std::abs(left[i]) > kLoud) return i;
    return -1;
}

// The largest difference between neighbouring samples in [from, to): a click shows as a jump.
inline int largestStep(const std::vector<std::int16_t>& left, Frame from, Frame to)
{
    int step = 0;
    for (Frame i = std::max<Frame>(from, 1); i < std::min<Frame>(to, std::ssize(left)); ++i)
        step = std::max(step, std::abs(left[i] - left[i - 1]));
    return step;
}

// Rising zero crossings per second in [from, to): the frequency of a clean tone.
inline double frequency(const std::vector<std::int16_t>& left, Frame from, Frame to)
{
    Frame first = -1, last = -1;
    int crossings = 0;
    for (Frame i = from + 1; i < to; ++i)
        if (left[i - 1] < 0 && left[i] >= 0) {
            if (first < 0) first = i;
            last = i;
            ++crossings;
        }
    return crossings > 1 ? (crossings - 1) * double(kMixRate) / double(last - first) : 0;
}

}  // namespace tarvika::test
