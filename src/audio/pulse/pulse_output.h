#pragma once

#include "audio/mix/audio_device.h"
#include "audio/pulse/notice_timer.h"
#include "audio/pulse/pulse_connection.h"
#include "audio/pulse/server_clock.h"
#include "audio/pulse/stream_watch.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <sys/types.h>
#include <vector>

struct pa_stream;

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
// The stream rests (corked) once the mix has been quiet for the idle pause, and wakes at the next
// change. Without a server the mix goes on into nowhere, so sounds still end on time.
//
// Its parts: the connection (PulseConnection), where the server reads (ServerClock), the notices'
// timer (NoticeTimer) and the watch that sets a stalled or lost stream going again (StreamWatch).
// This class writes the queue and decides when to rest.
//
// Threads: the AudioDevice::Output calls come from the program's threads and take the mainloop's
// lock; onWrite and the rest check run on libpulse's thread; recover() on the watch thread.
class PulseOutput final : public AudioDevice::Output {
public:
    // A device whose mix the default sink of the sound server plays. Throws std::runtime_error when
    // no server answers within `timeout` (a server is never started for us). Returns once the server
    // reads the new stream steadily (a fresh sink may take a second), so call it off the UI thread.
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
    pid_t renderThread() const { return connection_.thread(); }
    bool realtime() const;
    static constexpr int kRealtimePriority = 5;

    // Tests: the server stops playing the stream (it is corked behind this object's back), as a
    // stream does that has stopped asking for audio.
    void stallForTest();

    static constexpr std::chrono::milliseconds kStallAfter = StreamWatch::kStallAfter;

private:
    static void onWrite(pa_stream* stream, std::size_t bytes, void* self);
    static void onUnderflow(pa_stream* stream, void* self);
    void connectLocked(std::chrono::milliseconds timeout);
    void waitUntilServerReads();
    void disconnectLocked();
    void recover(bool reconnect, StreamWatch::Clock::duration quiet);
    // The mix goes on without a server, by the time that passed.
    void advanceWithoutServerLocked(StreamWatch::Clock::duration quiet);
    // The rest run with the mainloop's lock held.
    // Mixes frames [from, to) and writes them over the queue from `from` (to >= what is written).
    void writeLocked(Frame from, Frame to);
    // Writes fresh audio from where the server reads now; returns that frame.
    Frame refillLocked();
    void answerRequestLocked();
    void pauseLocked();
    void resumeLocked();
    void corkLocked(bool cork);
    // Where the stream rests: the idle pause after the mix went quiet (or the output woke).
    Frame restFromLocked() const;

    AudioDevice& device_;
    const Frame targetFrames_;
    const Frame requestFrames_;
    const Frame idleFrames_;

    std::vector<std::int16_t> buffer_;
    Frame written_ = 0;    // the frame after the last one written to the server
    Frame awakeFrom_ = 0;  // where the output last woke: the idle pause counts from here too
    std::chrono::steady_clock::time_point nextReconnect_{};
    std::atomic<bool> paused_{false};
    std::atomic<std::uint64_t> underflows_{0};
    std::atomic<std::uint64_t> recoveries_{0};

    PulseConnection connection_;
    ServerClock clock_;
    NoticeTimer notices_;
    StreamWatch watch_;
};

}  // namespace tarvika
