#pragma once

#include <AL/alc.h>

#include <cstdint>
#include <memory>

namespace tarvika {

// The process's one OpenAL device and context; the context is current while this object lives.
// Open at most one at a time.
class AudioDevice {
public:
    // The default output device, its mixer refreshed often enough that short sounds start and stop on time.
    // Throws std::runtime_error when no device can be opened.
    static std::unique_ptr<AudioDevice> openDefault();
    // A device that mixes only when render() is called (16-bit stereo), for tests and benchmarks.
    // Throws std::runtime_error when the loopback extension is missing or the format is refused.
    static std::unique_ptr<AudioDevice> openLoopback(int sampleRate = 48000);

    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Loopback only: mix the next `frames` frames into interleaved stereo samples.
    void render(std::int16_t* interleavedStereo, int frames);

    bool isLoopback() const { return loopback_; }
    int sampleRate() const { return sampleRate_; }
    // Frames mixed in one update; a loopback device's callers should render in steps of this size.
    int periodFrames() const { return periodFrames_; }

    static constexpr int kRefreshHz = 200;

private:
    AudioDevice(ALCdevice* device, ALCcontext* context, bool loopback);

    ALCdevice* device_;
    ALCcontext* context_;
    bool loopback_;
    int sampleRate_ = 0;
    int periodFrames_ = 0;
};

}  // namespace tarvika
