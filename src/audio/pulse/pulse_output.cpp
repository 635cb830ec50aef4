#include "audio/pulse/pulse_output.h"

#include "audio/pulse/thread_priority.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <stdexcept>

namespace tarvika {

namespace {

constexpr int kChannels = 2;
constexpr std::size_t kFrameBytes = kChannels * sizeof(std::int16_t);
// How long the server's last word on where it reads is trusted before it is asked again.
constexpr std::uint64_t kClockRefreshUs = 250'000;
// What may pass between the server's answer and the arrival of what is written next.
constexpr Frame kTransitFrames = kMixRate / 1000;

Frame framesFor(std::chrono::microseconds duration)
{
    return duration.count() * kMixRate / 1'000'000;
}

Frame framesBetween(std::uint64_t fromUs, std::uint64_t toUs)
{
    return static_cast<Frame>((toUs - fromUs) * kMixRate / 1'000'000);
}

}  // namespace

std::unique_ptr<AudioDevice> PulseOutput::open(PulseLatency latency, std::chrono::milliseconds idlePause,
                                               std::chrono::milliseconds timeout)
{
    return AudioDevice::openWithOutput(
        [&](AudioDevice& device) { return std::make_unique<PulseOutput>(device, latency, timeout); }, idlePause);
}

PulseOutput::PulseOutput(AudioDevice& device, PulseLatency latency, std::chrono::milliseconds timeout)
    : device_(device),
      targetFrames_(framesFor(latency.target)),
      requestFrames_(framesFor(latency.request)),
      idleFrames_(framesForMs(device.idlePause().count()))
{
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) throw std::runtime_error("No sound server: libpulse cannot start");
    pa_threaded_mainloop_set_name(loop_, "tarvika-pulse");
    if (pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        throw std::runtime_error("No sound server: libpulse cannot start");
    }
    pa_threaded_mainloop_lock(loop_);
    try {
        connectLocked(timeout);
    } catch (...) {
        pa_threaded_mainloop_unlock(loop_);
        close();
        throw;
    }
    pa_threaded_mainloop_unlock(loop_);
    makeThreadRealtime(renderThread_, kRealtimePriority);
    watcher_ = std::thread([this] { watch(); });
}

bool PulseOutput::realtime() const
{
    return renderThread_ != 0 && isThreadRealtime(renderThread_);
}

PulseOutput::~PulseOutput()
{
    if (watcher_.joinable()) {
        {
            std::lock_guard lock(watchMutex_);
            quit_ = true;
        }
        watchWake_.notify_all();
        watcher_.join();
    }
    close();
}

// ---- Connection ----

void PulseOutput::connectLocked(std::chrono::milliseconds timeout)
{
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    timedOut_ = false;
    context_ = pa_context_new(api, "tarvika");
    if (!context_) throw std::runtime_error("No sound server: libpulse cannot make a context");
    deadline_ = pa_context_rttime_new(
        context_, pa_rtclock_now() + static_cast<pa_usec_t>(timeout.count()) * 1000,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
            auto* out = static_cast<PulseOutput*>(self);
            out->timedOut_ = true;
            pa_threaded_mainloop_signal(out->loop_, 0);
        },
        this);
    pa_context_set_state_callback(context_, &PulseOutput::onContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        throw std::runtime_error("No sound server");
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(state)) throw std::runtime_error("No sound server");
        if (timedOut_) throw std::runtime_error("The sound server does not answer");
        pa_threaded_mainloop_wait(loop_);
    }

    const pa_sample_spec format{PA_SAMPLE_S16LE, kMixRate, kChannels};
    stream_ = pa_stream_new(context_, "speech and sounds", &format, nullptr);
    if (!stream_) throw std::runtime_error("The sound server refuses a stream");
    pa_stream_set_state_callback(stream_, &PulseOutput::onStreamState, this);
    pa_stream_set_write_callback(stream_, &PulseOutput::onWrite, this);
    pa_stream_set_underflow_callback(stream_, &PulseOutput::onUnderflow, this);
    // The new stream's first frame is the next frame of the mix.
    serverBase_ = written_;
    {
        std::lock_guard lock(clockMutex_);
        clockValid_ = false;
    }
    // A short queue at the server, topped up in small requests; playing starts with the first
    // sample written and goes on through a gap instead of waiting to refill.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(targetFrames_ * kFrameBytes);
    attr.prebuf = 0;
    attr.minreq = static_cast<std::uint32_t>(requestFrames_ * kFrameBytes);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0)
        throw std::runtime_error("The sound server refuses a stream");
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY) break;
        if (!PA_STREAM_IS_GOOD(state)) throw std::runtime_error("The sound server refuses a stream");
        if (timedOut_) throw std::runtime_error("The sound server does not answer");
        pa_threaded_mainloop_wait(loop_);
    }
    api->time_free(deadline_);
    deadline_ = nullptr;
    lost_ = false;
    if (paused_)
        if (pa_operation* cork = pa_stream_cork(stream_, 1, nullptr, nullptr)) pa_operation_unref(cork);
}

void PulseOutput::disconnectLocked()
{
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    if (deadline_) api->time_free(deadline_);
    deadline_ = nullptr;
    if (noticeTimer_) api->time_free(noticeTimer_);
    noticeTimer_ = nullptr;
    armedUs_ = PA_USEC_INVALID;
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
    refreshing_ = false;
}

void PulseOutput::close()
{
    if (!loop_) return;
    pa_threaded_mainloop_lock(loop_);
    disconnectLocked();
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
}

void PulseOutput::onContextState(pa_context* context, void* self)
{
    auto* out = static_cast<PulseOutput*>(self);
    out->renderThread_ = currentThreadId();
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) out->lost_ = true;
    pa_threaded_mainloop_signal(out->loop_, 0);
    // The watch thread notices within its next look; waking it here would need its lock.
}

void PulseOutput::onStreamState(pa_stream* stream, void* self)
{
    auto* out = static_cast<PulseOutput*>(self);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) out->lost_ = true;
    pa_threaded_mainloop_signal(out->loop_, 0);
}

bool PulseOutput::streamReadyLocked() const
{
    return stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

// ---- Writing ----

void PulseOutput::onWrite(pa_stream*, std::size_t, void* self)
{
    // Every request is answered, resting or not: one left unanswered is never asked again.
    static_cast<PulseOutput*>(self)->answerRequestLocked();
}

void PulseOutput::onUnderflow(pa_stream*, void* self)
{
    ++static_cast<PulseOutput*>(self)->underflows_;
}

void PulseOutput::answerRequestLocked()
{
    if (!streamReadyLocked()) return;
    // What the server asked for, less what a change wrote ahead of its request.
    const std::size_t bytes = pa_stream_writable_size(stream_);
    if (bytes == static_cast<std::size_t>(-1) || bytes < kFrameBytes) return;
    writeLocked(written_, written_ + static_cast<Frame>(bytes / kFrameBytes));
    // Only what the server asks for shows that the stream plays; writes over its queue do not.
    ++progress_;

    device_.forgetBefore(written_ - targetFrames_ - kMixRate);
    runNoticesLocked();
    armNoticesLocked();
    // Quiet long enough by the estimate: the server is asked before the stream rests, since a
    // sink may have stopped taking what it was given (a fresh null sink does for a while).
    refreshClockLocked(!paused_ && playingAt() >= restFromLocked());
}

Frame PulseOutput::restFromLocked() const
{
    return std::max(device_.quietFrom(), awakeFrom_) + idleFrames_;
}

void PulseOutput::writeLocked(Frame from, Frame to)
{
    if (!stream_) return;
    to = std::max(to, written_);
    if (to <= from) return;
    const Frame frames = to - from;
    buffer_.resize(static_cast<std::size_t>(frames) * kChannels);
    device_.renderAt(from, buffer_.data(), static_cast<int>(frames));
    // A relative seek: libpulse and the server count it alike, so the requests that follow keep
    // the queue at its length.
    pa_stream_write(stream_, buffer_.data(), buffer_.size() * sizeof(std::int16_t), nullptr,
                    -(written_ - from) * static_cast<std::int64_t>(kFrameBytes), PA_SEEK_RELATIVE);
    written_ = to;
}

void PulseOutput::remixFrom(Frame frame)
{
    pa_threaded_mainloop_lock(loop_);
    if (paused_) {
        resumeLocked();
    } else if (streamReadyLocked() && frame < written_) {
        // Never further back than the server can still hold.
        writeLocked(std::max(frame, written_ - targetFrames_ - 2 * requestFrames_), written_);
    }
    armNoticesLocked();
    pa_threaded_mainloop_unlock(loop_);
}

// ---- The clock ----

std::optional<Frame> PulseOutput::askPlayingLocked()
{
    timingDone_ = false;
    pa_operation* update = pa_stream_update_timing_info(
        stream_,
        [](pa_stream*, int, void* self) {
            auto* out = static_cast<PulseOutput*>(self);
            out->timingDone_ = true;
            pa_threaded_mainloop_signal(out->loop_, 0);
        },
        this);
    if (!update) return std::nullopt;
    const pa_usec_t asked = pa_rtclock_now();
    // The wait ends with the answer, or when the deadline's event wakes it.
    pa_time_event* deadline = pa_context_rttime_new(
        context_, asked + kTimingWaitUs,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
            pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->loop_, 0);
        },
        this);
    while (pa_operation_get_state(update) == PA_OPERATION_RUNNING && !timingDone_ &&
           pa_rtclock_now() - asked < kTimingWaitUs)
        pa_threaded_mainloop_wait(loop_);
    if (deadline) pa_threaded_mainloop_get_api(loop_)->time_free(deadline);
    const bool answered = timingDone_;
    if (!answered) pa_operation_cancel(update);
    pa_operation_unref(update);
    if (!answered || !streamReadyLocked()) return std::nullopt;
    const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
    if (!timing || timing->read_index_corrupt) return std::nullopt;
    // Read where the server was when asked; what played while the answer came back is counted
    // on top, so a change is rather late by a millisecond than placed in what was taken.
    setClock(serverBase_ + timing->read_index / static_cast<std::int64_t>(kFrameBytes), asked);
    return playingAt();
}

void PulseOutput::setClock(Frame playing, std::uint64_t atUs)
{
    std::lock_guard lock(clockMutex_);
    clockValid_ = true;
    clockFrame_ = playing;
    clockUs_ = atUs;
}

Frame PulseOutput::playingAt() const
{
    std::lock_guard lock(clockMutex_);
    if (!clockValid_ || paused_) return -1;
    return clockFrame_ + framesBetween(clockUs_, pa_rtclock_now());
}

void PulseOutput::refreshClockLocked(bool thenRest)
{
    std::uint64_t since;
    {
        std::lock_guard lock(clockMutex_);
        since = clockValid_ ? pa_rtclock_now() - clockUs_ : kClockRefreshUs;
    }
    restAfterRefresh_ = restAfterRefresh_ || thenRest;
    if (refreshing_ || (since < kClockRefreshUs && !thenRest) || !streamReadyLocked()) return;
    refreshing_ = true;
    refreshAskedUs_ = pa_rtclock_now();
    pa_operation* update = pa_stream_update_timing_info(
        stream_,
        [](pa_stream* stream, int success, void* self) {
            auto* out = static_cast<PulseOutput*>(self);
            out->refreshing_ = false;
            const pa_timing_info* timing = success ? pa_stream_get_timing_info(stream) : nullptr;
            if (!timing || timing->read_index_corrupt || out->paused_) return;
            out->setClock(out->serverBase_ + timing->read_index / static_cast<std::int64_t>(kFrameBytes),
                          out->refreshAskedUs_);
            if (out->restAfterRefresh_ && out->playingAt() >= out->restFromLocked()) out->pauseLocked();
            out->restAfterRefresh_ = false;
        },
        this);
    if (update)
        pa_operation_unref(update);
    else
        refreshing_ = false;
}

// ---- Changes ----

Frame PulseOutput::changeableFrom()
{
    pa_threaded_mainloop_lock(loop_);
    Frame from = written_;
    if (paused_) {
        resumeLocked();
        if (const Frame playing = playingAt(); playing >= 0) from = playing;
    } else if (streamReadyLocked()) {
        // A millisecond on, so the change reaches the server before it takes that frame. No
        // answer: the change follows what is queued; only its start is late.
        const std::optional<Frame> playing = askPlayingLocked();
        from = playing ? std::min(*playing + kTransitFrames, written_) : written_;
    }
    pa_threaded_mainloop_unlock(loop_);
    return from;
}

// ---- Notices ----

void PulseOutput::runNoticesLocked()
{
    const Frame playing = playingAt();
    if (playing >= 0) device_.runNotices(playing + kNoticeLead);
}

void PulseOutput::armNoticesLocked()
{
    const Frame next = device_.nextNotice();
    armNoticesAtLocked(next);
}

void PulseOutput::armNoticesAtLocked(Frame next)
{
    std::uint64_t dueUs = PA_USEC_INVALID;
    if (next < kForever && context_) {
        std::lock_guard lock(clockMutex_);
        const std::uint64_t now = pa_rtclock_now();
        if (!clockValid_ || paused_) {
            dueUs = now + 5000;  // look again once the clock is known
        } else {
            const Frame ahead = next - kNoticeLead - clockFrame_;
            dueUs = clockUs_ + static_cast<std::uint64_t>(std::max<Frame>(ahead, 0)) * 1'000'000 / kMixRate;
            dueUs = std::max<std::uint64_t>(dueUs, now);
        }
    }
    if (!context_) return;
    // Set again only when it changes: every change from another thread wakes libpulse's thread.
    const auto differs = [](std::uint64_t a, std::uint64_t b) { return a > b ? a - b > 200 : b - a > 200; };
    if (dueUs == armedUs_ || (dueUs != PA_USEC_INVALID && armedUs_ != PA_USEC_INVALID && !differs(dueUs, armedUs_)))
        return;
    armedUs_ = dueUs;
    if (!noticeTimer_) {
        if (dueUs == PA_USEC_INVALID) return;
        noticeTimer_ = pa_context_rttime_new(
            context_, dueUs,
            [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
                auto* out = static_cast<PulseOutput*>(self);
                out->armedUs_ = PA_USEC_INVALID;
                out->runNoticesLocked();
                out->armNoticesLocked();
            },
            this);
        return;
    }
    pa_context_rttime_restart(context_, noticeTimer_, dueUs);
}

void PulseOutput::noticesChanged()
{
    pa_threaded_mainloop_lock(loop_);
    // Every change to the timer from another thread wakes libpulse's thread: a notice that comes
    // after the next request is armed when that request is answered.
    const Frame next = device_.nextNotice();
    const Frame playing = playingAt();
    if (paused_ || playing < 0 || next - kNoticeLead < playing + 2 * requestFrames_) armNoticesAtLocked(next);
    pa_threaded_mainloop_unlock(loop_);
}

// ---- Resting ----

void PulseOutput::pause()
{
    pa_threaded_mainloop_lock(loop_);
    pauseLocked();
    pa_threaded_mainloop_unlock(loop_);
}

void PulseOutput::resume()
{
    pa_threaded_mainloop_lock(loop_);
    resumeLocked();
    pa_threaded_mainloop_unlock(loop_);
}

void PulseOutput::pauseLocked()
{
    if (paused_) return;
    paused_ = true;
    if (stream_)
        if (pa_operation* cork = pa_stream_cork(stream_, 1, nullptr, nullptr)) pa_operation_unref(cork);
    setRunning(false);
}

void PulseOutput::resumeLocked()
{
    if (!paused_) return;
    paused_ = false;
    awakeFrom_ = written_;
    if (streamReadyLocked()) {
        // Fresh audio from where the server stopped reading goes in before the stream runs again.
        const Frame from = askPlayingLocked().value_or(written_);
        awakeFrom_ = from;
        writeLocked(from, from + targetFrames_);
        if (pa_operation* cork = pa_stream_cork(stream_, 0, nullptr, nullptr)) pa_operation_unref(cork);
    }
    setRunning(true);
}

void PulseOutput::stallForTest()
{
    pa_threaded_mainloop_lock(loop_);
    if (stream_)
        if (pa_operation* cork = pa_stream_cork(stream_, 1, nullptr, nullptr)) pa_operation_unref(cork);
    pa_threaded_mainloop_unlock(loop_);
}

// ---- Watching ----

void PulseOutput::setRunning(bool running)
{
    {
        std::lock_guard lock(watchMutex_);
        running_ = running;
    }
    watchWake_.notify_all();
}

// Looks every so often while the output runs whether the stream still takes audio.
void PulseOutput::watch()
{
    using Clock = std::chrono::steady_clock;
    // Once per stall period: a stream that asked since the last look is fine.
    constexpr auto kLook = kStallAfter / 2;
    std::unique_lock lock(watchMutex_);
    std::uint64_t seen = progress_;
    Clock::time_point progressAt = Clock::now();
    while (!quit_) {
        if (!running_) {
            watchWake_.wait(lock, [&] { return quit_ || running_; });
            seen = progress_;
            progressAt = Clock::now();
            continue;
        }
        watchWake_.wait_for(lock, kLook);
        if (quit_ || !running_) continue;
        const auto now = Clock::now();
        if (progress_ != seen && !lost_) {
            seen = progress_;
            progressAt = now;
            continue;
        }
        const auto quiet = now - progressAt;
        if (!lost_ && quiet < kStallAfter) continue;
        lock.unlock();
        // Fresh audio first; a stream that still does not ask after that is connected anew.
        recover(lost_ || quiet >= 2 * kStallAfter, quiet);
        lock.lock();
        if (progress_ != seen) {
            seen = progress_;
            progressAt = Clock::now();
        }
    }
}

void PulseOutput::recover(bool reconnect, std::chrono::steady_clock::duration sinceProgress)
{
    pa_threaded_mainloop_lock(loop_);
    if (!paused_) {
        ++recoveries_;
        const auto now = std::chrono::steady_clock::now();
        if (reconnect && now >= nextReconnect_) {
            nextReconnect_ = now + std::chrono::seconds(1);
            disconnectLocked();
            try {
                connectLocked(std::chrono::milliseconds(500));
            } catch (const std::runtime_error&) {
                disconnectLocked();
                lost_ = true;
            }
        }
        if (streamReadyLocked() && !lost_) {
            const Frame from = askPlayingLocked().value_or(written_);
            writeLocked(from, from + targetFrames_);
            if (pa_operation* trigger = pa_stream_trigger(stream_, nullptr, nullptr)) pa_operation_unref(trigger);
            armNoticesLocked();
        } else {
            // No server to play to: the clock goes on all the same, so sounds end and waits for
            // them return.
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(sinceProgress);
            written_ += std::min<Frame>(framesFor(elapsed), kMixRate);
            setClock(written_, pa_rtclock_now());
            device_.runNotices(written_);
            device_.forgetBefore(written_ - kMixRate);
            ++progress_;
        }
    }
    pa_threaded_mainloop_unlock(loop_);
}

}  // namespace tarvika
