#pragma once

#include <AL/al.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace tarvika {

class AudioDevice;

// Plays mono 16-bit samples that a producer pushes from any thread, through a streaming source
// of the current audio device. Marks placed between pushes report when everything pushed before
// them has been played. A thread of its own feeds the source: it sleeps in short steps while audio
// is queued and blocks while the stream is idle.
class PcmStream {
public:
    // Runs on the stream's thread, with no lock of the stream held.
    using MarkHandler = std::function<void(std::uint64_t tag)>;

    // `device` must outlive the stream.
    PcmStream(AudioDevice& device, int sampleRate, MarkHandler onMark);
    ~PcmStream();
    PcmStream(const PcmStream&) = delete;
    PcmStream& operator=(const PcmStream&) = delete;

    void push(std::span<const std::int16_t> samples);
    // Report `tag` once every sample pushed so far has been played.
    void mark(std::uint64_t tag);
    // Silence the stream within one mixer update (a short fade, no click) and drop every queued
    // sample and mark. When it returns, no handler of a dropped mark runs any more.
    void reset();

private:
    struct Queued {
        ALuint buffer;
        std::int64_t frames;
    };
    struct Mark {
        std::int64_t position;
        std::uint64_t tag;
    };
    using Clock = std::chrono::steady_clock;

    void run();
    // The device runs while the stream has work.
    void setHoldingLocked(bool holding);
    bool hasWorkLocked() const;
    // Feeds the source and returns the number of frames played so far.
    std::int64_t serviceLocked();
    void queueLocked(std::int64_t frames);
    void retireFadingLocked();
    Clock::duration nextStepLocked(std::int64_t played) const;
    ALuint takeBufferLocked();

    AudioDevice& device_;
    bool holding_ = false;

    const int sampleRate_;
    const Clock::duration fadeTime_;
    const MarkHandler onMark_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable dispatched_;
    bool quit_ = false;
    bool dispatching_ = false;

    ALuint sources_[2] = {0, 0};
    int active_ = 0;
    bool fading_ = false;
    Clock::time_point retireAt_;
    std::vector<ALuint> freeBuffers_;
    std::vector<ALuint> allBuffers_;
    std::deque<Queued> inFlight_;
    std::vector<Queued> fadingBuffers_;

    // Positions in frames since the last reset.
    std::deque<std::int16_t> pending_;
    std::deque<Mark> marks_;
    std::int64_t queued_ = 0;
    std::int64_t playedBase_ = 0;

    std::vector<std::int16_t> scratch_;
    std::thread thread_;
};

}  // namespace tarvika
