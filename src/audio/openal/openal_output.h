#pragma once

#include "audio/mix/audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvika {

// Plays a device's mix through OpenAL's own default output, where no sound server answers: a
// streaming source kept a few short buffers ahead of what it plays. A change to what is queued
// mixes the queue again from the frame OpenAL takes now. The source rests (and OpenAL's device with
// it) once the mix has been quiet for the idle pause.
class OpenAlOutput final : public AudioDevice::Output {
public:
    // Throws std::runtime_error("OpenAL cannot be initialized: ...") when no output can be opened.
    static std::unique_ptr<AudioDevice> open(std::chrono::milliseconds idlePause = std::chrono::seconds(3));

    explicit OpenAlOutput(AudioDevice& device);
    ~OpenAlOutput() override;
    OpenAlOutput(const OpenAlOutput&) = delete;
    OpenAlOutput& operator=(const OpenAlOutput&) = delete;

    Frame changeableFrom() override;
    Frame playingAt() const override;
    void remixFrom(Frame frame) override;
    void noticesChanged() override;
    bool paused() const override { return paused_.load(); }
    std::uint64_t underflows() const override { return underflows_.load(); }

private:
    struct Queued {
        ALuint buffer;
        Frame frames;
    };
    void run();
    // With the lock held.
    Frame playingLocked() const;
    void retirePlayedLocked();
    void topUpLocked();
    void restartLocked();
    void resumeLocked();

    AudioDevice& device_;
    ALCdevice* alDevice_ = nullptr;
    ALCcontext* context_ = nullptr;
    ALuint source_ = 0;
    bool canPause_ = false;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Queued> queued_;
    std::vector<ALuint> free_;
    std::vector<std::int16_t> scratch_;
    Frame written_ = 0;      // the frame after the last one queued
    Frame playedBase_ = 0;   // the first frame of the oldest queued buffer
    Frame awakeFrom_ = 0;
    std::atomic<bool> paused_{false};
    std::atomic<Frame> playing_{0};
    std::atomic<std::uint64_t> underflows_{0};
    bool started_ = false;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace tarvika
