#pragma once

#include <cstdint>
#include <functional>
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
    // `ended` runs (on any thread) once the play just started has been heard to its end. False
    // when the voice cannot tell: the caller then asks playing() from time to time.
    virtual bool whenEnded(std::function<void()> ended)
    {
        (void)ended;
        return false;
    }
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
    // Tones on the audio clock: every looped voice sounding now stops `ms` after the last play
    // began (never, for 0), and `ended` runs (on any thread) when that end is heard. False when the
    // port keeps no audio clock: the caller then times the tones itself.
    virtual bool endTonesAfter(std::int64_t ms, std::function<void()> ended)
    {
        (void)ms;
        (void)ended;
        return false;
    }
    // The end asked for last runs nothing any more.
    virtual void cancelTonesEnd() {}
};

}  // namespace tarvika
