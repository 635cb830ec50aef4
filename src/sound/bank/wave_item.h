#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvika {

// One named sound of the sound bank, as sounds.dat stores it.
struct WaveItem {
    std::string name;
    bool looped = false;
    // How many copies may sound at once; 0 means no limit.
    std::int32_t maxPlayingCount = 0;
    // The complete RIFF WAVE image.
    std::vector<std::uint8_t> wave;

    friend bool operator==(const WaveItem&, const WaveItem&) = default;
};

}  // namespace tarvika
