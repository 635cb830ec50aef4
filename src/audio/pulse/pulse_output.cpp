#include "audio/pulse/pulse_output.h"

#include "audio/pulse/thread_priority.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace tarvika {

namespace {

using Clock = StreamWatch::Clock;

// What may pass between the server's answer and the arrival of what is written next.
constexpr Frame kTransitFrames = kMixRate / 1000;
// What the device keeps of the mix behind the queue, for writing it again.
constexpr Frame kKeptBehindQueue = kMixRate;
// Without a server the mix goes on by the time that passed, but by no more than this at a time.
constexpr Frame kMostWithoutServer = kMixRate;
// A stream is connected anew at most this often, and a new connection is waited for this long.
constexpr auto kReconnectEvery = std::chrono::seconds(1);
constexpr auto kReconnectTimeout = std::chrono::milliseconds(500);
// How long a new output waits for the server to read the stream steadily, how often it looks, and
// over what span.
constexpr auto kMostWaitForReading = std::chrono::milliseconds(2000);
constexpr auto kLookEvery = std::chrono::milliseconds(20);
constexpr std::chrono::microseconds kSteadyFor{100000};

Frame framesFor(std::chrono::microseconds duration)
{
    return duration.count() * kMixRate / 1'000'000;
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
      idleFrames_(framesForMs(device.idlePause().count())),
      clock_(
          connection_, [this] { return paused_.load(); },
          [this] {
              if (playingAt() >= restFromLocked()) pauseLocked();
          }),
      notices_(device, *this, connection_, clock_),
      watch_([this] { return connection_.lost(); },
             [this](bool reconnect, Clock::duration quiet) { recover(reconnect, quiet); })
{
    try {
        PulseConnection::Lock lock(connection_);
        connectLocked(timeout);
    } catch (...) {
        {
            PulseConnection::Lock lock(connection_);
            disconnectLocked();
        }
        connection_.close();
        throw;
    }
    makeThreadRealtime(connection_.thread(), kRealtimePriority);
    waitUntilServerReads();
    watch_.start();
}

void PulseOutput::waitUntilServerReads()
{
    // A fresh sink may hold a new stream for up to a second, taking a morsel of it, and then take a
    // block of it at once: what was placed in that block is lost. The output is handed over once
    // the server has read at least half of a span of kSteadyFor or more. The window does not wait
    // for this (the audio opens on a thread of its own); the first words do.
    const auto deadline = Clock::now() + kMostWaitForReading;
    std::optional<ServerClock::Reading> from;
    while (Clock::now() < deadline) {
        {
            PulseConnection::Lock lock(connection_);
            if (!connection_.streamReadyLocked() || !clock_.askLocked()) return;
            const std::optional<ServerClock::Reading> now = clock_.reading();
            if (!now) return;
            if (!from) from = now;
            const Frame passed = framesFor(std::chrono::microseconds(now->atUs - from->atUs));
            if (passed >= framesFor(kSteadyFor)) {
                if ((now->frame - from->frame) * 2 >= passed) return;
                from = now;
            }
        }
        std::this_thread::sleep_for(kLookEvery);
    }
}

PulseOutput::~PulseOutput()
{
    watch_.stop();
    {
        PulseConnection::Lock lock(connection_);
        disconnectLocked();
    }
    connection_.close();
}

bool PulseOutput::realtime() const
{
    const pid_t thread = connection_.thread();
    return thread != 0 && isThreadRealtime(thread);
}

// ---- Connection ----

void PulseOutput::connectLocked(std::chrono::milliseconds timeout)
{
    connection_.connectServerLocked(timeout);
    // The new stream's first frame is the next frame of the mix.
    clock_.startStreamLocked(written_);
    connection_.openStreamLocked(targetFrames_, requestFrames_, {&PulseOutput::onWrite, &PulseOutput::onUnderflow, this});
    if (paused_) corkLocked(true);
}

void PulseOutput::disconnectLocked()
{
    notices_.dropLocked();
    connection_.disconnectLocked();
    clock_.forgetRefreshLocked();
}

void PulseOutput::corkLocked(bool cork)
{
    if (pa_stream* stream = connection_.stream())
        if (pa_operation* done = pa_stream_cork(stream, cork ? 1 : 0, nullptr, nullptr)) pa_operation_unref(done);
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
    if (!connection_.streamReadyLocked()) return;
    // What the server asked for, less what a change wrote ahead of its request.
    const std::size_t bytes = pa_stream_writable_size(connection_.stream());
    if (bytes == static_cast<std::size_t>(-1) || bytes < PulseConnection::kFrameBytes) return;
    writeLocked(written_, written_ + static_cast<Frame>(bytes / PulseConnection::kFrameBytes));
    // Only what the server asks for shows that the stream plays; writes over its queue do not.
    watch_.progressed();

    device_.forgetBefore(written_ - targetFrames_ - kKeptBehindQueue);
    notices_.runDueLocked();
    notices_.armLocked();
    // Quiet long enough by the estimate: the server is asked before the stream rests, since a
    // sink may have stopped taking what it was given (a fresh null sink does for a while).
    clock_.refreshLocked(!paused_ && playingAt() >= restFromLocked());
}

Frame PulseOutput::restFromLocked() const
{
    return std::max(device_.quietFrom(), awakeFrom_) + idleFrames_;
}

void PulseOutput::writeLocked(Frame from, Frame to)
{
    pa_stream* stream = connection_.stream();
    if (!stream) return;
    to = std::max(to, written_);
    if (to <= from) return;
    const Frame frames = to - from;
    buffer_.resize(static_cast<std::size_t>(frames) * PulseConnection::kChannels);
    device_.renderAt(from, buffer_.data(), static_cast<int>(frames));
    // A relative seek: libpulse and the server count it alike, so the requests that follow keep
    // the queue at its length.
    pa_stream_write(stream, buffer_.data(), buffer_.size() * sizeof(std::int16_t), nullptr,
                    -(written_ - from) * static_cast<std::int64_t>(PulseConnection::kFrameBytes), PA_SEEK_RELATIVE);
    written_ = to;
}

Frame PulseOutput::refillLocked()
{
    const Frame from = clock_.askLocked().value_or(written_);
    writeLocked(from, from + targetFrames_);
    return from;
}

void PulseOutput::remixFrom(Frame frame)
{
    PulseConnection::Lock lock(connection_);
    if (paused_) {
        resumeLocked();
    } else if (connection_.streamReadyLocked() && frame < written_) {
        // Never further back than the server can still hold.
        writeLocked(std::max(frame, written_ - targetFrames_ - 2 * requestFrames_), written_);
    }
    notices_.armLocked();
}

// ---- Where changes go ----

Frame PulseOutput::playingAt() const
{
    return paused_ ? -1 : clock_.estimate();
}

Frame PulseOutput::changeableFrom()
{
    PulseConnection::Lock lock(connection_);
    Frame from = written_;
    if (paused_) {
        resumeLocked();
        if (const Frame playing = playingAt(); playing >= 0) from = playing;
    } else if (connection_.streamReadyLocked()) {
        // A millisecond on, so the change reaches the server before it takes that frame. No
        // answer: the change follows what is queued; only its start is late.
        const std::optional<Frame> playing = clock_.askLocked();
        from = playing ? std::min(*playing + kTransitFrames, written_) : written_;
    }
    return from;
}

void PulseOutput::noticesChanged()
{
    PulseConnection::Lock lock(connection_);
    // Every change to the timer from another thread wakes libpulse's thread: a notice that comes
    // after the next request is armed when that request is answered.
    const Frame next = device_.nextNotice();
    const Frame playing = playingAt();
    if (paused_ || playing < 0 || next - NoticeTimer::kLead < playing + 2 * requestFrames_)
        notices_.armAtLocked(next);
}

// ---- Resting ----

void PulseOutput::pause()
{
    PulseConnection::Lock lock(connection_);
    pauseLocked();
}

void PulseOutput::resume()
{
    PulseConnection::Lock lock(connection_);
    resumeLocked();
}

void PulseOutput::pauseLocked()
{
    if (paused_) return;
    paused_ = true;
    corkLocked(true);
    watch_.setRunning(false);
}

void PulseOutput::resumeLocked()
{
    if (!paused_) return;
    paused_ = false;
    awakeFrom_ = written_;
    if (connection_.streamReadyLocked()) {
        // Fresh audio from where the server stopped reading goes in before the stream runs again.
        awakeFrom_ = refillLocked();
        corkLocked(false);
    }
    watch_.setRunning(true);
}

void PulseOutput::stallForTest()
{
    PulseConnection::Lock lock(connection_);
    corkLocked(true);
}

// ---- Recovering ----

void PulseOutput::recover(bool reconnect, Clock::duration quiet)
{
    PulseConnection::Lock lock(connection_);
    if (paused_) return;
    ++recoveries_;
    const auto now = Clock::now();
    if (reconnect && now >= nextReconnect_) {
        nextReconnect_ = now + kReconnectEvery;
        disconnectLocked();
        try {
            connectLocked(kReconnectTimeout);
        } catch (const std::runtime_error&) {
            disconnectLocked();
            connection_.markLost();
        }
    }
    if (connection_.streamReadyLocked() && !connection_.lost()) {
        refillLocked();
        if (pa_operation* trigger = pa_stream_trigger(connection_.stream(), nullptr, nullptr))
            pa_operation_unref(trigger);
        notices_.armLocked();
    } else {
        advanceWithoutServerLocked(quiet);
    }
}

void PulseOutput::advanceWithoutServerLocked(Clock::duration quiet)
{
    // No server to play to: the clock goes on all the same, so sounds end and waits for them return.
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(quiet);
    written_ += std::min<Frame>(framesFor(elapsed), kMostWithoutServer);
    clock_.set(written_, pa_rtclock_now());
    device_.runNotices(written_);
    device_.forgetBefore(written_ - kKeptBehindQueue);
    watch_.progressed();
}

}  // namespace tarvika
