#pragma once

#include "audio/openal/audio_device.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <thread>
#include <vector>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;

namespace tarvika {

// How much audio the sound server keeps queued, and how much it asks for at a time. The 40 ms left
// when it asks ride out the scheduling stalls of a busy (or virtual) machine; what the user does
// is not held up by the queue, since a cut and a sound started on silence replace what it holds.
struct PulseLatency {
    std::chrono::microseconds target{60000};
    std::chrono::microseconds request{20000};
};

// Plays a loopback device's mix through a low-latency stream of the PulseAudio sound server (also
// PipeWire's). The mix is rendered on libpulse's thread when the server asks for more, in pieces of
// 5 ms, so a change to the sources is heard from the next request on; a sound started on
// silence and a cut are heard at once, since they write a fresh mix over the queue.
// A watch thread makes sure the mix never stops while the output runs: a stream that stops asking
// is given fresh audio, then connected anew; without a server the mix goes on into nowhere, so
// sounds still end on time.
class PulseOutput final : public AudioDevice::Output {
public:
    // A device whose mix the default sink of the sound server plays. Throws std::runtime_error when
    // no server answers within `timeout` (a server is never started for us).
    static std::unique_ptr<AudioDevice> open(PulseLatency latency = {},
                                             std::chrono::milliseconds idlePause = std::chrono::seconds(3),
                                             std::chrono::milliseconds timeout = std::chrono::seconds(2));

    // The frames the mix is rendered in; OpenAL applies changes between pieces.
    static constexpr int kPieceMs = 5;

    PulseOutput(AudioDevice& device, PulseLatency latency, std::chrono::milliseconds timeout);
    ~PulseOutput() override;
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    void pause() override;
    void resume() override;
    void soundStarted() override;
    void cut() override;
    std::uint64_t underflows() const override { return underflows_.load(); }
    // Times the stream stopped asking for audio or was lost, and was set going again.
    std::uint64_t recoveries() const { return recoveries_.load(); }
    // The thread that renders the mix and feeds the server, and whether it runs in the real-time
    // round (the output asks for that itself; where only the desktop's RealtimeKit may grant it,
    // the caller asks there).
    pid_t renderThread() const { return renderThread_.load(); }
    bool realtime() const;
    static constexpr int kRealtimePriority = 5;

    // Tests: the server stops playing the stream (it is corked behind this object's back), as a
    // stream does that has stopped asking for audio.
    void stallForTest();

    // How long the running stream may go without asking for audio before it is set going again.
    static constexpr std::chrono::milliseconds kStallAfter{200};

private:
    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onWrite(pa_stream* stream, std::size_t bytes, void* self);
    static void onUnderflow(pa_stream* stream, void* self);
    void connectLocked(std::chrono::milliseconds timeout);
    void disconnectLocked();
    void close();
    void watch();
    void recover(bool reconnect, std::chrono::steady_clock::duration sinceProgress);
    void setRunning(bool running);
    // The rest run with the mainloop's lock held.
    // Writes `frames` of the mix, starting `backFrames` before the end of what is queued.
    void renderAndWrite(std::int64_t frames, std::int64_t backFrames);
    std::optional<std::int64_t> queuedFramesLocked();
    void replaceQueuedLocked();
    void answerRequestLocked();
    bool queuedIsSilentLocked() const;

    AudioDevice& device_;
    const std::int64_t targetFrames_;
    const std::int64_t requestFrames_;
    const int pieceFrames_;

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* deadline_ = nullptr;
    bool timedOut_ = false;
    bool timingDone_ = false;
    // A server that does not say how much it holds within this is not waited for any longer.
    static constexpr std::uint64_t kTimingWaitUs = 20000;
    std::chrono::steady_clock::time_point nextReconnect_{};
    bool paused_ = false;

    std::vector<std::int16_t> buffer_;
    std::int64_t written_ = 0;    // frames written to the server
    std::int64_t lastLoud_ = -1;  // the last of them that was not silence
    std::atomic<std::uint64_t> underflows_{0};
    std::atomic<std::uint64_t> recoveries_{0};
    std::atomic<std::uint64_t> progress_{0};  // audio written to the stream, any way
    std::atomic<bool> lost_{false};             // the stream or its connection failed
    std::atomic<pid_t> renderThread_{0};

    // The watch thread sleeps while the output is paused. Taken after the mainloop's lock.
    std::mutex watchMutex_;
    std::condition_variable watchWake_;
    bool running_ = true;
    bool quit_ = false;
    std::thread watcher_;
};

}  // namespace tarvika
