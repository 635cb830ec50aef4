#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tarvika {

// One playing copy of a wave on the audio output.
class SoundVoice {
public:
    virtual ~SoundVoice() = default;
    // Play from the first sample; a looped voice repeats until stopped.
    virtual void play(bool looped) = 0;
    virtual void stop() = 0;
    virtual bool playing() const = 0;
    // How long one play lasts at the present frequency, in milliseconds; -1 when not known.
    virtual std::int64_t lengthMs() const { return -1; }
    // Samples per second; 0 plays at the wave's own rate.
    virtual void setFrequency(std::uint32_t samplesPerSecond) = 0;
    // Attenuation in hundredths of a decibel, 0 (full) to -10000 (silence).
    virtual void setVolume(std::int32_t hundredthsOfDb) = 0;
    virtual void setPan(std::int32_t pan) = 0;
};

// A wave prepared for playing; each voice made of it plays independently.
class PreparedWave {
public:
    virtual ~PreparedWave() = default;
    virtual std::unique_ptr<SoundVoice> newVoice() = 0;
};

// The audio output that plays the sound bank.
class SoundPort {
public:
    virtual ~SoundPort() = default;
    // Throws std::runtime_error("Wave is invalid") for a wave it cannot play.
    virtual std::unique_ptr<PreparedWave> prepare(const std::vector<std::uint8_t>& riffWave) = 0;
    // Voices have just been stopped by the user: let the silence be heard at once rather than
    // after what the output holds queued.
    virtual void silenceNow() {}
};

}  // namespace tarvika
