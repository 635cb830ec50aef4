#pragma once

#include <AL/alc.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace tarvika {

// The process's one OpenAL device and context; the context is current while this object lives.
// Open at most one at a time.
class AudioDevice {
public:
    // The default output device, its mixer refreshed often enough that short sounds start and stop on time.
    // Throws std::runtime_error when no device can be opened.
    // The mixer pauses after `idlePause` with nothing to play, so an idle program uses no CPU.
    static std::unique_ptr<AudioDevice> openDefault(std::chrono::milliseconds idlePause = std::chrono::seconds(3));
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

    // Activity, from any thread. A hold keeps the mixer running until it is released; a sound of
    // known length keeps it running for that long. Either resumes a paused mixer at once.
    void hold();
    void release();
    void keepAwakeFor(std::chrono::milliseconds duration);
    bool paused() const;

private:
    AudioDevice(ALCdevice* device, ALCcontext* context, bool loopback);
    void startIdlePause(std::chrono::milliseconds idlePause);
    void resumeLocked();
    void pauseWhenIdle();

    ALCdevice* device_;
    ALCcontext* context_;
    bool loopback_;
    int sampleRate_ = 0;
    int periodFrames_ = 0;

    using Clock = std::chrono::steady_clock;
    mutable std::mutex activityMutex_;
    std::condition_variable activityChanged_;
    int holds_ = 0;
    Clock::time_point quietFrom_ = Clock::now();
    bool paused_ = false;
    bool quit_ = false;
    std::chrono::milliseconds idlePause_{0};
    std::thread pauser_;
};

}  // namespace tarvika
