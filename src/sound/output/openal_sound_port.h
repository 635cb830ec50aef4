#pragma once

#include "sound/sound_port.h"

namespace tarvika {

class AudioDevice;

// Plays the sound bank through the process's OpenAL device: one buffer per wave, one source per
// playing copy. Stopping fades over one mixer update instead of cutting, so no stop clicks.
class OpenAlSoundPort final : public SoundPort {
public:
    // `device` must outlive the port and everything it prepared.
    explicit OpenAlSoundPort(AudioDevice& device);
    std::unique_ptr<PreparedWave> prepare(const std::vector<std::uint8_t>& riffWave) override;
    void silenceNow() override;

private:
    AudioDevice& device_;
};

// Gain for an attenuation in hundredths of a decibel (0 is full, -10000 is silence).
float gainForVolume(std::int32_t hundredthsOfDb);

}  // namespace tarvika
