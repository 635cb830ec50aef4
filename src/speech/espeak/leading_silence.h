#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tarvika {

// Drops the silence an utterance begins with, keeping the last millisecond before its first sound
// so that no consonant loses its start. Fed the utterance's samples piece by piece.
class LeadingSilence {
public:
    // Samples whose size is at most this count as silence.
    static constexpr int kThreshold = 64;

    explicit LeadingSilence(int sampleRate) : keep_(static_cast<std::size_t>(sampleRate / 1000)) {}

    // What to play of the next piece: nothing while the utterance is still silent, then the kept
    // millisecond and the rest.
    std::span<const std::int16_t> pass(std::span<const std::int16_t> piece);
    // The next piece begins a new utterance.
    void nextUtterance();

private:
    const std::size_t keep_;
    bool silent_ = true;
    std::vector<std::int16_t> kept_;  // the end of the silence so far, then what is passed on
};

}  // namespace tarvika
