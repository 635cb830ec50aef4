#pragma once

#include "audio/mix/audio_device.h"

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
// is not held up by the queue, since every change is written over what it holds.
struct PulseLatency {
    std::chrono::microseconds target{100000};
    std::chrono::microseconds request{40000};
};

// Plays a device's mix through a low-latency stream of the PulseAudio sound server (also
// PipeWire's). The mix is rendered on libpulse's thread when the server asks for more; a change to
// the mix is written over what the server holds queued, from the frame it changed at (the server
// plays it if it has not yet taken that frame, and so does a sink that can rewind what it took).
// The frame the server is taking now is estimated from what it last said and the time since, and
// notices run a little before their frame is taken, so the program can place what follows there.
// A watch thread makes sure the mix never stops while the output runs: a stream that stops asking
// is given fresh audio, then connected anew; without a server the mix goes on into nowhere, so
// sounds still end on time. The stream rests (corked) once the mix has been quiet for the idle pause.
class PulseOutput final : public AudioDevice::Output {
public:
    // A device whose mix the default sink of the sound server plays. Throws std::runtime_error when
    // no server answers within `timeout` (a server is never started for us).
    static std::unique_ptr<AudioDevice> open(PulseLatency latency = {},
                                             std::chrono::milliseconds idlePause = std::chrono::seconds(3),
                                             std::chrono::milliseconds timeout = std::chrono::seconds(2));

    PulseOutput(AudioDevice& device, PulseLatency latency, std::chrono::milliseconds timeout);
    ~PulseOutput() override;
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    Frame changeableFrom() override;
    Frame playingAt() const override;
    void remixFrom(Frame frame) override;
    void noticesChanged() override;
    bool paused() const override { return paused_.load(); }
    std::uint64_t underflows() const override { return underflows_.load(); }

    // Rest now, and wake again (the output does both by itself; tests call them directly).
    void pause();
    void resume();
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
    // Notices run this long before their frame is taken: time for the program to place what
    // follows there before the server takes it.
    static constexpr Frame kNoticeLead = kMixRate * 5 / 1000;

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
    bool streamReadyLocked() const;
    // Mixes frames [from, to) and writes them over the queue from `from` (to >= what is written).
    void writeLocked(Frame from, Frame to);
    void answerRequestLocked();
    // Asks the server which frame it takes now; empty when it does not say within a while. Waits
    // for the answer: never on the mainloop's own thread.
    std::optional<Frame> askPlayingLocked();
    void setClock(Frame playing, std::uint64_t atUs);
    void pauseLocked();
    void resumeLocked();
    void runNoticesLocked();
    void armNoticesLocked();
    void armNoticesAtLocked(Frame next);
    // Asks the server where it reads without waiting for the answer (the mainloop's own thread
    // may not wait); with `thenRest`, the stream rests if the answer shows it has been quiet long enough.
    void refreshClockLocked(bool thenRest = false);
    Frame restFromLocked() const;

    AudioDevice& device_;
    const Frame targetFrames_;
    const Frame requestFrames_;
    const Frame idleFrames_;

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* deadline_ = nullptr;
    pa_time_event* noticeTimer_ = nullptr;
    std::uint64_t armedUs_ = ~std::uint64_t{0};  // when the notice timer goes off; none: all ones
    bool timedOut_ = false;
    bool timingDone_ = false;
    bool refreshing_ = false;
    bool restAfterRefresh_ = false;
    std::uint64_t refreshAskedUs_ = 0;
    // A server that does not say how much it holds within this is not waited for any longer.
    static constexpr std::uint64_t kTimingWaitUs = 20000;
    std::chrono::steady_clock::time_point nextReconnect_{};

    std::vector<std::int16_t> buffer_;
    Frame written_ = 0;      // the frame after the last one written to the server
    Frame serverBase_ = 0;   // the frame at the server's index 0 of the present stream
    Frame awakeFrom_ = 0;    // where the output last woke: the idle pause counts from here too
    std::atomic<bool> paused_{false};
    std::atomic<std::uint64_t> underflows_{0};
    std::atomic<std::uint64_t> recoveries_{0};
    std::atomic<std::uint64_t> progress_{0};  // requests answered
    std::atomic<bool> lost_{false};             // the stream or its connection failed
    std::atomic<pid_t> renderThread_{0};

    // Where the server was reading, and when (pa_rtclock microseconds); read without the mainloop.
    mutable std::mutex clockMutex_;
    bool clockValid_ = false;
    Frame clockFrame_ = 0;
    std::uint64_t clockUs_ = 0;

    // The watch thread sleeps while the output rests. Taken after the mainloop's lock.
    std::mutex watchMutex_;
    std::condition_variable watchWake_;
    bool running_ = true;
    bool quit_ = false;
    std::thread watcher_;
};

}  // namespace tarvika
