#pragma once

#include "sound/sound_port.h"

#include <cstdint>

namespace tarvika {

class AudioDevice;

// Plays the sound bank on the audio device's mix. Every play, stop and change is placed on the
// audio clock, so a sound that follows one the program waited for begins where that one ended,
// and the tones end in the mix exactly their time after they began. A stop fades over 1.5 ms from
// wherever the wave stands, so no stop clicks.
class MixSoundPort final : public SoundPort {
public:
    // `device` must outlive the port and everything it prepared.
    explicit MixSoundPort(AudioDevice& device);
    std::unique_ptr<PreparedWave> prepare(const std::vector<std::uint8_t>& riffWave) override;
    bool endTonesAfter(std::int64_t ms, std::function<void()> ended) override;
    void cancelTonesEnd() override;

private:
    AudioDevice& device_;
    std::uint64_t tonesEnd_ = 0;
};

// Gain for an attenuation in hundredths of a decibel (0 is full, -10000 is silence).
float gainForVolume(std::int32_t hundredthsOfDb);

}  // namespace tarvika
