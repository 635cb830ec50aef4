/*
 * Sets up and tears down libpulse's threaded mainloop, a context on it and one playback stream,
 * turning libpulse's callbacks into blocking calls that throw. Connecting starts requests, then
 * sleeps on the mainloop until a state callback or the shared deadline timer signals it. The
 * server step comes before the stream step, and a failure in either leaves its pieces for
 * disconnectLocked() to release. Callbacks and waiting code share the plain fields under the
 * mainloop's lock; the lost flag and the thread id are atomic, for readers without it.
 */
#include "audio/pulse/pulse_connection.h"

#include "audio/pulse/thread_priority.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <stdexcept>

namespace tarvika {

// Keeps its own copy of the loop pointer, so the scope must end before close() frees the loop. Not
// for use on libpulse's thread, where callbacks already run with the lock held.
PulseConnection::Lock::Lock(PulseConnection& connection) : loop_(connection.loop_)
{
    pa_threaded_mainloop_lock(loop_);
}

PulseConnection::Lock::~Lock()
{
    pa_threaded_mainloop_unlock(loop_);
}

PulseConnection::PulseConnection()
{
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) throw std::runtime_error("No sound server: libpulse cannot start");
    pa_threaded_mainloop_set_name(loop_, "tarvika-pulse");
    if (pa_threaded_mainloop_start(loop_) < 0) {
        // The destructor does not run when the constructor throws, so the loop is freed here.
        pa_threaded_mainloop_free(loop_);
        throw std::runtime_error("No sound server: libpulse cannot start");
    }
}

PulseConnection::~PulseConnection()
{
    close();
}

void PulseConnection::connectServerLocked(std::chrono::milliseconds timeout)
{
    timedOut_ = false;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "tarvika");
    if (!context_) throw std::runtime_error("No sound server: libpulse cannot make a context");
    // A wait on the mainloop ends only with a signal, so a silent server needs this timer to wake
    // it. It covers both connecting steps: with 500 ms, the stream gets what the context left of
    // 500000 µs.
    deadline_ = pa_context_rttime_new(
        context_, pa_rtclock_now() + static_cast<pa_usec_t>(timeout.count()) * 1000,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
            auto* connection = static_cast<PulseConnection*>(self);
            connection->timedOut_ = true;
            pa_threaded_mainloop_signal(connection->loop_, 0);
        },
        this);
    pa_context_set_state_callback(context_, &PulseConnection::onContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        throw std::runtime_error("No sound server");
    waitUntilContextReadyLocked();
}

void PulseConnection::openStreamLocked(Frame targetFrames, Frame requestFrames, const StreamHandlers& handlers)
{
    const pa_sample_spec format{PA_SAMPLE_S16LE, kMixRate, kChannels};
    stream_ = pa_stream_new(context_, "speech and sounds", &format, nullptr);
    if (!stream_) throw std::runtime_error("The sound server refuses a stream");
    pa_stream_set_state_callback(stream_, &PulseConnection::onStreamState, this);
    pa_stream_set_write_callback(stream_, handlers.write, handlers.owner);
    pa_stream_set_underflow_callback(stream_, handlers.underflow, handlers.owner);
    // A short queue at the server, topped up in small requests; playing starts with the first
    // sample written and goes on through a gap instead of waiting to refill.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    // Counted in bytes: 4 per frame of two 16-bit samples, so 4800 frames make 19200.
    attr.tlength = static_cast<std::uint32_t>(targetFrames * kFrameBytes);
    attr.prebuf = 0;
    attr.minreq = static_cast<std::uint32_t>(requestFrames * kFrameBytes);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    // Makes the server fit the sink's own latency into the queue length asked for, instead of
    // adding it on top.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0)
        throw std::runtime_error("The sound server refuses a stream");
    waitUntilStreamReadyLocked();
    pa_threaded_mainloop_get_api(loop_)->time_free(deadline_);
    deadline_ = nullptr;
    // Cleared only once the stream is ready, so a failure noted earlier stays visible until a new
    // connection fully stands.
    lost_ = false;
}

void PulseConnection::waitUntilContextReadyLocked()
{
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) return;
        if (!PA_CONTEXT_IS_GOOD(state)) throw std::runtime_error("No sound server");
        if (timedOut_) throw std::runtime_error("The sound server does not answer");
        // Waiting releases the lock, which lets libpulse's thread run the callbacks. Signals do
        // not say what happened, so the state is read afresh after each; ready is tested before
        // the timeout and wins if both came.
        pa_threaded_mainloop_wait(loop_);
    }
}

void PulseConnection::waitUntilStreamReadyLocked()
{
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY) return;
        if (!PA_STREAM_IS_GOOD(state)) throw std::runtime_error("The sound server refuses a stream");
        if (timedOut_) throw std::runtime_error("The sound server does not answer");
        pa_threaded_mainloop_wait(loop_);
    }
}

// Also clears up a half-made connection, since each part is tested for null. Callbacks go first:
// disconnecting is itself a state change and would otherwise mark the connection lost.
void PulseConnection::disconnectLocked()
{
    if (deadline_) pa_threaded_mainloop_get_api(loop_)->time_free(deadline_);
    deadline_ = nullptr;
    if (stream_) {
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
}

void PulseConnection::close()
{
    if (!loop_) return;
    pa_threaded_mainloop_lock(loop_);
    disconnectLocked();
    // Stopping waits for libpulse's thread to end, and that thread may need the lock to get there,
    // so it is released first. A second call finds no loop and returns.
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
}

bool PulseConnection::streamReadyLocked() const
{
    return stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

void PulseConnection::onContextState(pa_context* context, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    // The change to ready arrives on libpulse's thread, so this holds that thread's id once
    // connectServerLocked() has returned.
    connection->thread_ = currentThreadId();
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) connection->lost_ = true;
    pa_threaded_mainloop_signal(connection->loop_, 0);
    // The watch thread notices within its next look; waking it here would need its lock.
}

void PulseConnection::onStreamState(pa_stream* stream, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) connection->lost_ = true;
    pa_threaded_mainloop_signal(connection->loop_, 0);
}

}  // namespace tarvika
