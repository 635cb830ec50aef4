#include "audio/pulse/pulse_output.h"

#include "audio/pulse/thread_priority.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

namespace tarvika {

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr std::size_t kFrameBytes = kChannels * sizeof(std::int16_t);
// Dither leaves the silence of 16-bit output at +-1.
constexpr int kSilence = 8;

std::int64_t framesFor(std::chrono::microseconds duration)
{
    return duration.count() * kRate / 1'000'000;
}

}  // namespace

std::unique_ptr<AudioDevice> PulseOutput::open(PulseLatency latency, std::chrono::milliseconds idlePause,
                                               std::chrono::milliseconds timeout)
{
    return AudioDevice::openWithOutput(
        kRate,
        [&](AudioDevice& device) { return std::make_unique<PulseOutput>(device, latency, timeout); },
        idlePause);
}

PulseOutput::PulseOutput(AudioDevice& device, PulseLatency latency, std::chrono::milliseconds timeout)
    : device_(device),
      targetFrames_(framesFor(latency.target)),
      requestFrames_(framesFor(latency.request)),
      pieceFrames_(kRate * kPieceMs / 1000)
{
    if (device.sampleRate() != kRate) throw std::runtime_error("The sound server output needs a 48 kHz mix");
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

    const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, kChannels};
    stream_ = pa_stream_new(context_, "speech and sounds", &format, nullptr);
    if (!stream_) throw std::runtime_error("The sound server refuses a stream");
    pa_stream_set_state_callback(stream_, &PulseOutput::onStreamState, this);
    pa_stream_set_write_callback(stream_, &PulseOutput::onWrite, this);
    pa_stream_set_underflow_callback(stream_, &PulseOutput::onUnderflow, this);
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
    // A fresh stream: the mix follows on from where it is, and nothing counted before applies.
    written_ = 0;
    lastLoud_ = -1;
    lost_ = false;
    if (paused_)
        if (pa_operation* cork = pa_stream_cork(stream_, 1, nullptr, nullptr)) pa_operation_unref(cork);
}

void PulseOutput::disconnectLocked()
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

void PulseOutput::onWrite(pa_stream*, std::size_t, void* self)
{
    // Every request is answered, paused or not: one left unanswered is never asked again.
    static_cast<PulseOutput*>(self)->answerRequestLocked();
}

void PulseOutput::answerRequestLocked()
{
    if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
    // What the server asked for, less what a replacement wrote ahead of its request.
    const std::size_t bytes = pa_stream_writable_size(stream_);
    if (bytes == static_cast<std::size_t>(-1) || bytes < kFrameBytes) return;
    renderAndWrite(static_cast<std::int64_t>(bytes / kFrameBytes), 0);
    // Only what the server asks for shows that the stream plays; writes over its queue do not.
    ++progress_;
}

void PulseOutput::onUnderflow(pa_stream*, void* self)
{
    ++static_cast<PulseOutput*>(self)->underflows_;
}

void PulseOutput::renderAndWrite(std::int64_t frames, std::int64_t backFrames)
{
    if (frames <= 0 || !stream_) return;
    buffer_.resize(static_cast<std::size_t>(frames) * kChannels);
    for (std::int64_t done = 0; done < frames;) {
        const int piece = static_cast<int>(std::min<std::int64_t>(pieceFrames_, frames - done));
        std::int16_t* at = buffer_.data() + done * kChannels;
        device_.render(at, piece);
        for (int i = 0; i < piece * kChannels; ++i)
            if (std::abs(at[i]) > kSilence) lastLoud_ = written_ + done + i / kChannels;
        done += piece;
    }
    pa_stream_write(stream_, buffer_.data(), buffer_.size() * sizeof(std::int16_t), nullptr,
                    -backFrames * static_cast<std::int64_t>(kFrameBytes), PA_SEEK_RELATIVE);
    written_ += frames;
}

// How much the server holds queued now, asked of the server itself.
std::optional<std::int64_t> PulseOutput::queuedFramesLocked()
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
    const pa_timing_info* timing = answered ? pa_stream_get_timing_info(stream_) : nullptr;
    if (!timing || timing->read_index_corrupt || timing->write_index_corrupt) return std::nullopt;
    // What played while the answer came back is no longer queued; rather keep a millisecond of the
    // old mix than drop the start of the new one.
    const std::int64_t travelled = static_cast<std::int64_t>(pa_rtclock_now() - asked) * kRate / 1'000'000;
    const std::int64_t queued = (timing->write_index - timing->read_index) / static_cast<std::int64_t>(kFrameBytes);
    return std::max<std::int64_t>(0, queued - travelled);
}

// Writes a fresh mix over what the server holds queued, from where it reads now. Writing over it
// rather than flushing first leaves the queue never empty, so the sink does not run dry meanwhile.
// The write seeks back from the end of the queue by what the server says it holds, rather than
// seeking to the read position: libpulse and the server count a relative seek alike, so the
// requests that follow keep the queue at its length. After a seek to the read position libpulse
// counts all of the write as new audio, writes that much less than the server asks from then on,
// and the queue shrinks with every replacement.
void PulseOutput::replaceQueuedLocked()
{
    if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
    const std::optional<std::int64_t> queued = queuedFramesLocked();
    if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
    if (!queued) {
        // No answer: the fresh mix follows what is queued; only its start is late.
        answerRequestLocked();
        return;
    }
    renderAndWrite(std::max(targetFrames_, *queued), *queued);
    // A request still open after it is answered now; the next comes only after the server plays more.
    answerRequestLocked();
}

bool PulseOutput::queuedIsSilentLocked() const
{
    // The server never holds more than the target and one request.
    return written_ - lastLoud_ > targetFrames_ + requestFrames_;
}

void PulseOutput::pause()
{
    pa_threaded_mainloop_lock(loop_);
    paused_ = true;
    if (stream_)
        if (pa_operation* cork = pa_stream_cork(stream_, 1, nullptr, nullptr)) pa_operation_unref(cork);
    setRunning(false);
    pa_threaded_mainloop_unlock(loop_);
}

void PulseOutput::resume()
{
    pa_threaded_mainloop_lock(loop_);
    paused_ = false;
    // Fresh audio goes in before the stream runs again, so it does not start with a gap.
    replaceQueuedLocked();
    if (stream_)
        if (pa_operation* cork = pa_stream_cork(stream_, 0, nullptr, nullptr)) pa_operation_unref(cork);
    setRunning(true);
    pa_threaded_mainloop_unlock(loop_);
}

void PulseOutput::stallForTest()
{
    pa_threaded_mainloop_lock(loop_);
    if (stream_)
        if (pa_operation* cork = pa_stream_cork(stream_, 1, nullptr, nullptr)) pa_operation_unref(cork);
    pa_threaded_mainloop_unlock(loop_);
}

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
    constexpr auto kLook = std::chrono::milliseconds(50);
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
        if (stream_ && !lost_) {
            replaceQueuedLocked();
            if (pa_operation* trigger = pa_stream_trigger(stream_, nullptr, nullptr)) pa_operation_unref(trigger);
        } else {
            // No server to play to: the mix goes on in time all the same, so sounds end and
            // waits for them return.
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(sinceProgress);
            const std::int64_t frames = std::min<std::int64_t>(framesFor(elapsed), kRate);
            std::vector<std::int16_t> scratch(static_cast<std::size_t>(pieceFrames_) * kChannels);
            for (std::int64_t done = 0; done < frames; done += pieceFrames_)
                device_.render(scratch.data(), pieceFrames_);
            ++progress_;
        }
    }
    pa_threaded_mainloop_unlock(loop_);
}

void PulseOutput::soundStarted()
{
    pa_threaded_mainloop_lock(loop_);
    if (!paused_ && queuedIsSilentLocked()) replaceQueuedLocked();
    pa_threaded_mainloop_unlock(loop_);
}

void PulseOutput::cut()
{
    pa_threaded_mainloop_lock(loop_);
    if (!paused_) replaceQueuedLocked();
    pa_threaded_mainloop_unlock(loop_);
}

}  // namespace tarvika
