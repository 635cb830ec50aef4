/*
 * Works out which frame of the mix the server is reading, from timing answers that count bytes of
 * the stream. A stored pair of frame and time is the base, and estimate() carries it forward by
 * the time passed. New pairs come from a blocking question, from a background refresh whose
 * callback may also run the rest check, or from set() directly. The pair has its own mutex, so it
 * can be read without the mainloop's lock, which guards the rest.
 */
#include "audio/pulse/server_clock.h"

#include "audio/pulse/pulse_connection.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

namespace tarvika {

namespace {

// Rounds down: at 48000 frames a second, 5000 µs give 240. The times are unsigned, so `fromUs`
// must not be the later one.
Frame framesBetween(std::uint64_t fromUs, std::uint64_t toUs)
{
    return static_cast<Frame>((toUs - fromUs) * kMixRate / 1'000'000);
}

}  // namespace

ServerClock::ServerClock(PulseConnection& connection, std::function<bool()> resting, RestCheck restCheck)
    : connection_(connection), resting_(std::move(resting)), restCheck_(std::move(restCheck))
{
}

void ServerClock::startStreamLocked(Frame base)
{
    // The stream counts from zero, so this ties its first byte to a frame of the mix. The old
    // reading belonged to another stream; until a new one comes, estimate() gives -1.
    base_ = base;
    std::lock_guard lock(mutex_);
    reading_.reset();
}

void ServerClock::set(Frame playing, std::uint64_t atUs)
{
    std::lock_guard lock(mutex_);
    reading_ = Reading{playing, atUs};
}

std::optional<ServerClock::Reading> ServerClock::reading() const
{
    std::lock_guard lock(mutex_);
    return reading_;
}

Frame ServerClock::estimate() const
{
    std::lock_guard lock(mutex_);
    if (!reading_) return -1;
    return reading_->frame + framesBetween(reading_->atUs, pa_rtclock_now());
}

std::optional<Frame> ServerClock::readFrame(pa_stream* stream) const
{
    const pa_timing_info* timing = pa_stream_get_timing_info(stream);
    if (!timing || timing->read_index_corrupt) return std::nullopt;
    // The index is in bytes: with a base of 1000 and 19200 bytes read, the server is at frame 1000
    // + 4800 = 5800.
    return base_ + timing->read_index / static_cast<std::int64_t>(PulseConnection::kFrameBytes);
}

// Blocks until the answer or the deadline, so it cannot run on libpulse's thread, which delivers
// both.
std::optional<Frame> ServerClock::askLocked()
{
    pa_threaded_mainloop* loop = connection_.loop();
    answered_ = false;
    pa_operation* update = pa_stream_update_timing_info(
        connection_.stream(),
        [](pa_stream*, int, void* self) {
            auto* clock = static_cast<ServerClock*>(self);
            clock->answered_ = true;
            pa_threaded_mainloop_signal(clock->connection_.loop(), 0);
        },
        this);
    if (!update) return std::nullopt;
    const pa_usec_t asked = pa_rtclock_now();
    // The wait ends with the answer, or when the deadline's event wakes it.
    pa_time_event* deadline = pa_context_rttime_new(
        connection_.context(), asked + kAnswerWaitUs,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
            pa_threaded_mainloop_signal(static_cast<ServerClock*>(self)->connection_.loop(), 0);
        },
        this);
    // Other events signal the same loop, so each waking checks again. The operation's state ends
    // the wait too if it is cancelled, as when the connection goes.
    while (pa_operation_get_state(update) == PA_OPERATION_RUNNING && !answered_ &&
           pa_rtclock_now() - asked < kAnswerWaitUs)
        pa_threaded_mainloop_wait(loop);
    if (deadline) pa_threaded_mainloop_get_api(loop)->time_free(deadline);
    const bool answered = answered_;
    // Cancelled so that a late answer cannot set `answered_` during the next question.
    if (!answered) pa_operation_cancel(update);
    pa_operation_unref(update);
    // The wait let go of the lock, so the stream may have failed meanwhile.
    if (!answered || !connection_.streamReadyLocked()) return std::nullopt;
    const std::optional<Frame> read = readFrame(connection_.stream());
    if (!read) return std::nullopt;
    // Read where the server was when asked; what played while the answer came back is counted
    // on top, so a change is rather late by a millisecond than placed in what was taken.
    set(*read, asked);
    return estimate();
}

void ServerClock::refreshLocked(bool thenRest)
{
    std::uint64_t since;
    {
        std::lock_guard lock(mutex_);
        // No reading counts as one just old enough to refresh.
        since = reading_ ? pa_rtclock_now() - reading_->atUs : kRefreshAfterUs;
    }
    // Remembered even when a refresh is already under way, whose answer then does the rest check.
    restAfterRefresh_ = restAfterRefresh_ || thenRest;
    if (refreshing_ || (since < kRefreshAfterUs && !thenRest) || !connection_.streamReadyLocked()) return;
    refreshing_ = true;
    refreshAskedUs_ = pa_rtclock_now();
    pa_operation* update = pa_stream_update_timing_info(connection_.stream(), &ServerClock::onRefreshed, this);
    if (update)
        pa_operation_unref(update);
    else
        refreshing_ = false;
}

void ServerClock::onRefreshed(pa_stream* stream, int success, void* self)
{
    auto* clock = static_cast<ServerClock*>(self);
    clock->refreshing_ = false;
    const std::optional<Frame> read = success ? clock->readFrame(stream) : std::nullopt;
    // A failed answer keeps the old reading. While resting, none is stored, since estimate() would
    // run on from it though the stream stands still.
    if (!read || clock->resting_()) return;
    clock->set(*read, clock->refreshAskedUs_);
    // Comes after the new reading is stored, so the check judges by the server's answer and not
    // the older estimate.
    if (clock->restAfterRefresh_) clock->restCheck_();
    clock->restAfterRefresh_ = false;
}

}  // namespace tarvika
