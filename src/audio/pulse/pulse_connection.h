#pragma once

#include "audio/mix/frame.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;

namespace tarvika {

// libpulse's threaded mainloop, the connection to the sound server and the one playback stream on
// it (interleaved 16-bit stereo at the mix rate). It only opens, watches its own state and closes:
// what goes into the stream is the owner's business.
//
// Threads: made and closed on the owner's thread. connectLocked() and disconnectLocked() run with
// the mainloop's lock held (from the owner's thread while it opens, from the watch thread when it
// connects anew); the state callbacks run on libpulse's own thread.
class PulseConnection {
public:
    static constexpr int kChannels = 2;
    static constexpr std::size_t kFrameBytes = kChannels * sizeof(std::int16_t);

    // What the stream asks of its owner, on libpulse's thread with the lock held.
    struct StreamHandlers {
        void (*write)(pa_stream* stream, std::size_t bytes, void* owner);
        void (*underflow)(pa_stream* stream, void* owner);
        void* owner;
    };

    // Holds the mainloop's lock for a scope.
    class Lock {
    public:
        explicit Lock(PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* loop_;
    };

    // Starts libpulse's thread; throws std::runtime_error when it cannot.
    PulseConnection();
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Connecting is two steps: the server first, then the stream with a queue of `targetFrames`,
    // topped up in requests of `requestFrames`. Both throw std::runtime_error when no server answers
    // within `timeout` (counted from the first step) or it refuses; what was made stays until
    // disconnectLocked().
    void connectServerLocked(std::chrono::milliseconds timeout);
    void openStreamLocked(Frame targetFrames, Frame requestFrames, const StreamHandlers& handlers);
    void disconnectLocked();
    // Disconnects and stops libpulse's thread; nothing of the owner's runs on it afterwards.
    void close();

    bool streamReadyLocked() const;
    // The stream or its connection failed since it was last connected.
    bool lost() const { return lost_.load(); }
    void markLost() { lost_ = true; }
    // libpulse's thread: it renders the mix and feeds the server.
    pid_t thread() const { return thread_.load(); }

    pa_threaded_mainloop* loop() const { return loop_; }
    pa_context* context() const { return context_; }
    pa_stream* stream() const { return stream_; }

private:
    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    void waitUntilContextReadyLocked();
    void waitUntilStreamReadyLocked();

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* deadline_ = nullptr;  // while connecting: when the server has not answered in time
    bool timedOut_ = false;
    std::atomic<bool> lost_{false};
    std::atomic<pid_t> thread_{0};
};

}  // namespace tarvika
