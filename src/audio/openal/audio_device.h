#pragma once

#include <AL/alc.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvika {

// The process's one OpenAL device and context; the context is current while this object lives.
// Open at most one at a time.
class AudioDevice {
public:
    // Something that pulls a loopback device's mix and plays it (a sound server's stream). Its
    // methods are called from any thread but the one it renders on.
    class Output {
    public:
        virtual ~Output() = default;
        // Stop pulling the mix (nothing sounds), and start again.
        virtual void pause() = 0;
        virtual void resume() = 0;
        // A sound has just been started: when what the output holds queued is silence, replace
        // it with a fresh mix so the sound is heard at once.
        virtual void soundStarted() = 0;
        // Everything has just been silenced: replace what the output holds queued with a fresh
        // mix, so the silence is heard at once.
        virtual void cut() = 0;
        // Times the output ran out of audio since it was opened.
        virtual std::uint64_t underflows() const = 0;
    };

    // The default output device, its mixer refreshed often enough that short sounds start and stop on time.
    // Throws std::runtime_error when no device can be opened.
    // The mixer pauses after `idlePause` with nothing to play, so an idle program uses no CPU.
    static std::unique_ptr<AudioDevice> openDefault(std::chrono::milliseconds idlePause = std::chrono::seconds(3));
    // A device that mixes only when render() is called (16-bit stereo), for tests and benchmarks.
    // Throws std::runtime_error when the loopback extension is missing or the format is refused.
    static std::unique_ptr<AudioDevice> openLoopback(int sampleRate = 48000);
    // A loopback device whose mix `makeOutput` plays; the device owns the output and pauses it
    // after `idlePause` with nothing to play. `makeOutput` throws std::runtime_error when it
    // cannot play, and so does this.
    using OutputFactory = std::function<std::unique_ptr<Output>(AudioDevice& loopback)>;
    static std::unique_ptr<AudioDevice> openWithOutput(int sampleRate, const OutputFactory& makeOutput,
                                                       std::chrono::milliseconds idlePause = std::chrono::seconds(3));

    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Loopback only: mix the next `frames` frames into interleaved stereo samples.
    void render(std::int16_t* interleavedStereo, int frames);

    // A loopback device with no output of its own: its mix is heard only where render() puts it.
    bool isLoopback() const { return loopback_ && !output_; }
    // The output that plays the mix, or nullptr.
    Output* output() const { return output_.get(); }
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

    // A sound has just started, or everything has just been silenced: the output is told, so the
    // change is heard at once instead of after what it holds queued.
    void soundStarted();
    void cut();
    // Mixed by render() only: the frame from which the last cut was in the mix, or -1.
    std::int64_t cutTookEffectAt() const { return cutFrame_.load(); }

    // Stop an AL source once the gain ramp to silence just asked of it has been mixed, so a faded
    // source is no longer mixed. A play of the source must cancel it first; a deleted source too.
    void stopAfterFade(unsigned source);
    void cancelStop(unsigned source);

private:
    AudioDevice(ALCdevice* device, ALCcontext* context, bool loopback);
    void startIdlePause(std::chrono::milliseconds idlePause);
    void resumeLocked();
    void pauseLocked();
    void pauseWhenIdle();
    // Stops the sources whose fade is over (by the frames rendered, or by the clock for a device
    // that mixes on its own); returns when the next one is due by the clock.
    std::chrono::steady_clock::time_point stopFaded();

    struct PendingStop {
        unsigned source;
        std::int64_t dueFrame;              // a device mixed by render()
        std::chrono::steady_clock::time_point dueTime;  // a device that mixes on its own
    };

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
    std::unique_ptr<Output> output_;
    // Taken last: under the activity lock, and on an output's thread under the output's lock.
    std::mutex stopsMutex_;
    std::vector<PendingStop> pendingStops_;
    std::atomic<std::int64_t> rendered_{0};
    std::atomic<bool> stopsPending_{false};
    std::atomic<std::uint64_t> cuts_{0};
    std::uint64_t cutsMixed_ = 0;  // render()'s thread only
    std::atomic<std::int64_t> cutFrame_{-1};
};

}  // namespace tarvika
