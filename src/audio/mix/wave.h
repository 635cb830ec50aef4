#pragma once

#include <cstdint>
#include <vector>

namespace tarvika {

// The samples of a sound as the mixer plays them: -1..1, one or two channels interleaved, at the
// wave's own rate. Shared by every play of the sound and never changed.
struct Wave {
    std::vector<float> samples;
    int channels = 1;
    double rate = 48000;

    std::int64_t frames() const { return static_cast<std::int64_t>(samples.size()) / channels; }
};

}  // namespace tarvika
