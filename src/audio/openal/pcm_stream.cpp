#include "audio/openal/pcm_stream.h"

#include "audio/openal/audio_device.h"

#include <pthread.h>

#include <algorithm>
#include <stdexcept>

namespace tarvika {

namespace {

constexpr std::int64_t kBufferFrames = 1024;
// Frames kept queued on the source ahead of the play position.
constexpr std::int64_t kAheadFrames = 8 * kBufferFrames;
constexpr auto kMinStep = std::chrono::milliseconds(2);
constexpr auto kMaxStep = std::chrono::milliseconds(100);

std::chrono::steady_clock::duration framesToDuration(std::int64_t frames, int rate)
{
    return std::chrono::microseconds(frames * 1'000'000 / rate);
}

ALint sourceInt(ALuint source, ALenum param)
{
    ALint value = 0;
    alGetSourcei(source, param, &value);
    return value;
}

}  // namespace

PcmStream::PcmStream(AudioDevice& device, int sampleRate, MarkHandler onMark)
    : device_(device),
      sampleRate_(sampleRate),
      // The gain ramp to silence happens in the next mixer update; a few updates later the faded
      // source can be stopped without a click.
      fadeTime_(framesToDuration(3 * std::int64_t{device.periodFrames()}, device.sampleRate()) +
                std::chrono::milliseconds(5)),
      onMark_(std::move(onMark))
{
    alGetError();
    alGenSources(2, sources_);
    if (alGetError() != AL_NO_ERROR) throw std::runtime_error("OpenAL cannot create a speech source");
    for (ALuint source : sources_) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
    scratch_.resize(kBufferFrames);
    thread_ = std::thread([this] { run(); });
}

PcmStream::~PcmStream()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
    setHoldingLocked(false);
    for (ALuint source : sources_) {
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
    }
    alDeleteSources(2, sources_);
    if (!allBuffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(allBuffers_.size()), allBuffers_.data());
}

void PcmStream::push(std::span<const std::int16_t> samples)
{
    if (samples.empty()) return;
    bool wasEmpty;
    {
        std::lock_guard lock(mutex_);
        wasEmpty = pending_.empty();
        pending_.insert(pending_.end(), samples.begin(), samples.end());
    }
    if (wasEmpty) wake_.notify_one();
}

void PcmStream::mark(std::uint64_t tag)
{
    {
        std::lock_guard lock(mutex_);
        marks_.push_back({queued_ + static_cast<std::int64_t>(pending_.size()), tag});
    }
    wake_.notify_one();
}

void PcmStream::reset()
{
    std::unique_lock lock(mutex_);
    if (fading_) retireFadingLocked();
    ALuint old = sources_[active_];
    if (inFlight_.empty()) {
        alSourceStop(old);
        alSourcei(old, AL_BUFFER, 0);
    } else {
        alSourcef(old, AL_GAIN, 0.0f);
        fadingBuffers_.assign(inFlight_.begin(), inFlight_.end());
        inFlight_.clear();
        fading_ = true;
        retireAt_ = Clock::now() + fadeTime_;
        active_ = 1 - active_;
        alSourcef(sources_[active_], AL_GAIN, 1.0f);
    }
    pending_.clear();
    marks_.clear();
    queued_ = 0;
    playedBase_ = 0;
    device_.cut();
    dispatched_.wait(lock, [this] { return !dispatching_; });
    lock.unlock();
    wake_.notify_one();
}

void PcmStream::setHoldingLocked(bool holding)
{
    if (holding == holding_) return;
    holding_ = holding;
    if (holding)
        device_.hold();
    else
        device_.release();
}

bool PcmStream::hasWorkLocked() const
{
    return fading_ || !pending_.empty() || !inFlight_.empty() || !marks_.empty();
}

void PcmStream::run()
{
    pthread_setname_np(pthread_self(), "tarvika-pcm");
    std::unique_lock lock(mutex_);
    std::vector<std::uint64_t> due;
    while (!quit_) {
        if (!hasWorkLocked()) {
            setHoldingLocked(false);
            wake_.wait(lock, [this] { return quit_ || hasWorkLocked(); });
            continue;
        }
        setHoldingLocked(true);
        const std::int64_t played = serviceLocked();
        due.clear();
        while (!marks_.empty() && marks_.front().position <= played) {
            due.push_back(marks_.front().tag);
            marks_.pop_front();
        }
        if (!due.empty()) {
            dispatching_ = true;
            lock.unlock();
            for (std::uint64_t tag : due) onMark_(tag);
            lock.lock();
            dispatching_ = false;
            dispatched_.notify_all();
            continue;
        }
        if (hasWorkLocked()) wake_.wait_for(lock, nextStepLocked(played));
    }
}

std::int64_t PcmStream::serviceLocked()
{
    if (fading_ && Clock::now() >= retireAt_) retireFadingLocked();

    const ALuint source = sources_[active_];
    for (ALint processed = sourceInt(source, AL_BUFFERS_PROCESSED); processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        playedBase_ += inFlight_.front().frames;
        freeBuffers_.push_back(inFlight_.front().buffer);
        inFlight_.pop_front();
    }

    const std::size_t older = inFlight_.size();
    const std::int64_t ahead = queued_ - playedBase_;
    if (!pending_.empty() && ahead < kAheadFrames) queueLocked(kAheadFrames - ahead);

    if (!inFlight_.empty() && sourceInt(source, AL_SOURCE_STATE) != AL_PLAYING) {
        // The source ran dry (or never started). Playing restarts at the head of its queue, so
        // the buffers it had already played go first; the fresh ones are queued again.
        alSourcei(source, AL_BUFFER, 0);
        for (std::size_t i = 0; i < older; ++i) {
            playedBase_ += inFlight_.front().frames;
            freeBuffers_.push_back(inFlight_.front().buffer);
            inFlight_.pop_front();
        }
        for (const Queued& q : inFlight_) alSourceQueueBuffers(source, 1, &q.buffer);
        if (!inFlight_.empty()) {
            alSourcePlay(source);
            device_.soundStarted();
        }
    }

    std::int64_t played = playedBase_;
    if (sourceInt(source, AL_SOURCE_STATE) == AL_PLAYING) played += sourceInt(source, AL_SAMPLE_OFFSET);
    return played;
}

void PcmStream::queueLocked(std::int64_t frames)
{
    while (frames > 0 && !pending_.empty()) {
        const std::int64_t count =
            std::min({kBufferFrames, frames, static_cast<std::int64_t>(pending_.size())});
        std::copy_n(pending_.begin(), count, scratch_.begin());
        pending_.erase(pending_.begin(), pending_.begin() + count);
        const ALuint buffer = takeBufferLocked();
        alBufferData(buffer, AL_FORMAT_MONO16, scratch_.data(), static_cast<ALsizei>(count * 2), sampleRate_);
        alSourceQueueBuffers(sources_[active_], 1, &buffer);
        inFlight_.push_back({buffer, count});
        queued_ += count;
        frames -= count;
    }
}

ALuint PcmStream::takeBufferLocked()
{
    if (freeBuffers_.empty()) {
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        allBuffers_.push_back(buffer);
        return buffer;
    }
    const ALuint buffer = freeBuffers_.back();
    freeBuffers_.pop_back();
    return buffer;
}

void PcmStream::retireFadingLocked()
{
    const ALuint source = sources_[1 - active_];
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    for (const Queued& q : fadingBuffers_) freeBuffers_.push_back(q.buffer);
    fadingBuffers_.clear();
    fading_ = false;
}

PcmStream::Clock::duration PcmStream::nextStepLocked(std::int64_t played) const
{
    // Wake when the next mark should have played, when the queue needs topping up, or when it
    // runs dry, whichever comes first.
    const std::int64_t ahead = queued_ - played;
    std::int64_t frames = pending_.empty() ? ahead : ahead - kBufferFrames;
    if (!marks_.empty()) frames = std::min(frames, marks_.front().position - played);
    Clock::duration step = framesToDuration(std::max<std::int64_t>(frames, 0), sampleRate_);
    if (fading_) step = std::min(step, retireAt_ - Clock::now());
    return std::clamp<Clock::duration>(step, kMinStep, kMaxStep);
}

}  // namespace tarvika
