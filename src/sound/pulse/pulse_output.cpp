/*
 * Plays the mix of an AudioDevice through a PulseAudio stream of 48 kHz stereo 16-bit samples.
 * Write requests reach onWrite on the libpulse thread, which renders and writes as many frames as
 * the server has room for. Starting, cutting or resuming sound instead renders a fresh mix over
 * what is already queued, so a change need not wait for the queue to play out. Both paths share
 * the buffer and the frame counters, so both run under the mainloop lock, which libpulse holds
 * during its callbacks.
 */
#include "sound/pulse/pulse_output.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tarvika {

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr std::size_t kFrameBytes = kChannels * sizeof(std::int16_t);
// Dither leaves the silence of 16-bit output at +-1.
constexpr int kSilence = 8;

// Rounds down to whole frames: 20 ms is 20000 microseconds, and 20000 * 48000 / 1000000 gives 960.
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
        // The thread did not start, so the loop is freed directly instead of through close(),
        // which would also stop it.
        pa_threaded_mainloop_free(loop_);
        throw std::runtime_error("No sound server: libpulse cannot start");
    }
    pa_threaded_mainloop_lock(loop_);
    try {
        connectLocked(timeout);
    } catch (...) {
        // close() stops the thread, which must not be done holding the lock. It is called by hand
        // because a constructor that throws gets no destructor call.
        pa_threaded_mainloop_unlock(loop_);
        close();
        throw;
    }
    pa_threaded_mainloop_unlock(loop_);
}

PulseOutput::~PulseOutput()
{
    close();
}

// Needs the lock held. Each wait releases it so the libpulse thread can run callbacks, and takes
// it back before returning. One deadline covers both the context and the stream.
void PulseOutput::connectLocked(std::chrono::milliseconds timeout)
{
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    context_ = pa_context_new(api, "tarvika");
    if (!context_) throw std::runtime_error("No sound server: libpulse cannot make a context");
    // Wakes the waits below even if the server stays silent: a timeout of 3000 ms becomes 3000000
    // microseconds from now.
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
        // Read again after each wake-up, since the timer can end a wait as well as a state change.
        // The lock is held from this check to the wait, so no signal is lost between them.
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(state)) throw std::runtime_error("No sound server");
        if (timedOut_) throw std::runtime_error("The sound server does not answer");
        pa_threaded_mainloop_wait(loop_);
    }

    const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, kChannels};
    stream_ = pa_stream_new(context_, "speech and sounds", &spec, nullptr);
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
    // The timer must not outlast the waits it guards; the null keeps close() from freeing it
    // again.
    api->time_free(deadline_);
    deadline_ = nullptr;
}

// Takes apart whatever connectLocked() got to make, from the stream back to the loop, and does
// nothing on a second call.
void PulseOutput::close()
{
    if (!loop_) return;
    pa_threaded_mainloop_lock(loop_);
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
    pa_threaded_mainloop_unlock(loop_);
    // Stopping waits for the thread to finish, and the thread needs the lock for that, so it is
    // released first.
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
}

void PulseOutput::onContextState(pa_context*, void* self)
{
    pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->loop_, 0);
}

void PulseOutput::onStreamState(pa_stream*, void* self)
{
    pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->loop_, 0);
}

void PulseOutput::onWrite(pa_stream* stream, std::size_t, void* self)
{
    auto* out = static_cast<PulseOutput*>(self);
    // Rendering while corked would use up mix that is not being heard.
    if (out->paused_) return;
    // What the server asked for, less what a replacement wrote ahead of its request.
    const std::size_t bytes = pa_stream_writable_size(stream);
    if (bytes == static_cast<std::size_t>(-1)) return;
    out->renderAndWrite(static_cast<std::int64_t>(bytes / kFrameBytes), false);
}

void PulseOutput::onUnderflow(pa_stream*, void* self)
{
    ++static_cast<PulseOutput*>(self)->underflows_;
}

// Needs the lock held. Renders in pieces of at most pieceFrames_: if that were 480, a request for
// 1100 frames would become 480, 480 and 140.
void PulseOutput::renderAndWrite(std::int64_t frames, bool fromReadPosition)
{
    if (frames <= 0 || !stream_) return;
    buffer_.resize(static_cast<std::size_t>(frames) * kChannels);
    for (std::int64_t done = 0; done < frames;) {
        const int piece = static_cast<int>(std::min<std::int64_t>(pieceFrames_, frames - done));
        std::int16_t* at = buffer_.data() + done * kChannels;
        device_.render(at, piece);
        // Remembers the last frame louder than the dither. Dividing by kChannels turns a sample
        // index into a frame: in the first piece, with written_ at 1000, sample 5 belongs to frame
        // 1002.
        for (int i = 0; i < piece * kChannels; ++i)
            if (std::abs(at[i]) > kSilence) lastLoud_ = written_ + done + i / kChannels;
        done += piece;
    }
    // With no free callback libpulse copies the samples, so buffer_ can be reused by the next
    // call.
    pa_stream_write(stream_, buffer_.data(), buffer_.size() * sizeof(std::int16_t), nullptr, 0,
                    fromReadPosition ? PA_SEEK_RELATIVE_ON_READ : PA_SEEK_RELATIVE);
    written_ += frames;
}

// Writes a fresh mix over what the server holds queued, from where it reads now. Writing over it
// rather than flushing first leaves the queue never empty, so the sink does not run dry meanwhile.
// The server counts what was overwritten as played: its next requests keep the queue at its length.
void PulseOutput::replaceQueuedLocked()
{
    if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
    renderAndWrite(targetFrames_, true);
}

// Compares in frames: with a target of 960 and a request of 240, a last loud frame 1300 back means
// silence, one 1200 back does not.
bool PulseOutput::queuedIsSilentLocked() const
{
    // The server never holds more than the target and one request.
    return written_ - lastLoud_ > targetFrames_ + requestFrames_;
}

void PulseOutput::pause()
{
    pa_threaded_mainloop_lock(loop_);
    // Set before corking so that a later write request renders nothing. The cork is not waited
    // for; dropping the reference does not cancel it.
    paused_ = true;
    if (stream_)
        if (pa_operation* cork = pa_stream_cork(stream_, 1, nullptr, nullptr)) pa_operation_unref(cork);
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
    pa_threaded_mainloop_unlock(loop_);
}

void PulseOutput::soundStarted()
{
    pa_threaded_mainloop_lock(loop_);
    // Audible frames in the queue are kept, since a fresh mix over them would drop what they hold;
    // the new sound then comes with a later request.
    if (!paused_ && queuedIsSilentLocked()) replaceQueuedLocked();
    pa_threaded_mainloop_unlock(loop_);
}

void PulseOutput::cut()
{
    pa_threaded_mainloop_lock(loop_);
    // Replaces even audible frames. While paused this is left to resume(), which writes a fresh
    // mix anyway.
    if (!paused_) replaceQueuedLocked();
    pa_threaded_mainloop_unlock(loop_);
}

}  // namespace tarvika
