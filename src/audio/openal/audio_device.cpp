#define AL_ALEXT_PROTOTYPES
#include "audio/openal/audio_device.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <stdexcept>

namespace tarvika {

namespace {

ALCint deviceInt(ALCdevice* device, ALCenum param)
{
    ALCint value = 0;
    alcGetIntegerv(device, param, 1, &value);
    return value;
}

// Creates the context and makes it current; closes the device on failure.
ALCcontext* makeCurrentContext(ALCdevice* device, const ALCint* attributes)
{
    ALCcontext* context = alcCreateContext(device, attributes);
    if (context && alcMakeContextCurrent(context)) return context;
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    throw std::runtime_error("OpenAL cannot be initialized: no audio context");
}

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::openDefault(std::chrono::milliseconds idlePause)
{
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) throw std::runtime_error("OpenAL cannot be initialized: no audio output device");
    const ALCint attributes[] = {ALC_REFRESH, kRefreshHz, 0};
    ALCcontext* context = makeCurrentContext(device, attributes);
    std::unique_ptr<AudioDevice> opened(new AudioDevice(device, context, false));
    if (alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) opened->startIdlePause(idlePause);
    return opened;
}

std::unique_ptr<AudioDevice> AudioDevice::openLoopback(int sampleRate)
{
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        throw std::runtime_error("OpenAL cannot be initialized: no loopback device");
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device) throw std::runtime_error("OpenAL cannot be initialized: no loopback device");
    if (!alcIsRenderFormatSupportedSOFT(device, sampleRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
        alcCloseDevice(device);
        throw std::runtime_error("OpenAL cannot be initialized: loopback format refused");
    }
    // No output limiter: it costs more than the rest of the mix, and the program's sounds and speech
    // are not loud enough together to need one (a sum that is would clip instead of being softened).
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                 ALC_FREQUENCY, sampleRate, ALC_REFRESH, kRefreshHz,
                                 ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
    ALCcontext* context = makeCurrentContext(device, attributes);
    return std::unique_ptr<AudioDevice>(new AudioDevice(device, context, true));
}

std::unique_ptr<AudioDevice> AudioDevice::openWithOutput(int sampleRate, const OutputFactory& makeOutput,
                                                         std::chrono::milliseconds idlePause)
{
    std::unique_ptr<AudioDevice> device = openLoopback(sampleRate);
    device->output_ = makeOutput(*device);
    device->startIdlePause(idlePause);
    return device;
}

AudioDevice::AudioDevice(ALCdevice* device, ALCcontext* context, bool loopback)
    : device_(device), context_(context), loopback_(loopback)
{
    sampleRate_ = deviceInt(device_, ALC_FREQUENCY);
    const ALCint refresh = deviceInt(device_, ALC_REFRESH);
    periodFrames_ = sampleRate_ / (refresh > 0 ? refresh : kRefreshHz);
}

AudioDevice::~AudioDevice()
{
    if (pauser_.joinable()) {
        {
            std::lock_guard lock(activityMutex_);
            quit_ = true;
            resumeLocked();
        }
        activityChanged_.notify_all();
        pauser_.join();
    }
    // The output renders on a thread of its own: it stops before the device goes.
    output_.reset();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

void AudioDevice::render(std::int16_t* interleavedStereo, int frames)
{
    if (!loopback_) throw std::logic_error("render() needs a loopback device");
    // A change made before a cut was counted is in every mix that starts after it.
    const std::uint64_t cuts = cuts_;
    if (cuts != cutsMixed_) {
        cutsMixed_ = cuts;
        cutFrame_ = rendered_.load();
    }
    alcRenderSamplesSOFT(device_, interleavedStereo, frames);
    rendered_ += frames;
    if (stopsPending_) stopFaded();
}

void AudioDevice::stopAfterFade(unsigned source)
{
    // The ramp is mixed in the next update; one more makes sure it has ended.
    const std::int64_t frames = 2 * std::int64_t{periodFrames_};
    const auto time = std::chrono::microseconds(frames * 1'000'000 / std::max(sampleRate_, 1));
    {
        std::lock_guard lock(stopsMutex_);
        std::erase_if(pendingStops_, [&](const PendingStop& p) { return p.source == source; });
        pendingStops_.push_back({source, rendered_ + frames, Clock::now() + time});
        stopsPending_ = true;
    }
    // Through the activity lock, so a pauser about to sleep cannot miss the news.
    { std::lock_guard lock(activityMutex_); }
    activityChanged_.notify_all();
}

void AudioDevice::cancelStop(unsigned source)
{
    std::lock_guard lock(stopsMutex_);
    std::erase_if(pendingStops_, [&](const PendingStop& p) { return p.source == source; });
    stopsPending_ = !pendingStops_.empty();
}

AudioDevice::Clock::time_point AudioDevice::stopFaded()
{
    std::lock_guard lock(stopsMutex_);
    const bool byFrames = loopback_;
    const std::int64_t frame = rendered_;
    const auto now = Clock::now();
    Clock::time_point next = Clock::time_point::max();
    std::erase_if(pendingStops_, [&](const PendingStop& p) {
        const bool due = byFrames ? p.dueFrame <= frame : p.dueTime <= now;
        if (due)
            alSourceStop(p.source);
        else
            next = std::min(next, p.dueTime);
        return due;
    });
    stopsPending_ = !pendingStops_.empty();
    return byFrames ? Clock::time_point::max() : next;
}

void AudioDevice::startIdlePause(std::chrono::milliseconds idlePause)
{
    idlePause_ = idlePause;
    pauser_ = std::thread([this] { pauseWhenIdle(); });
}

void AudioDevice::resumeLocked()
{
    if (!paused_) return;
    if (output_)
        output_->resume();
    else
        alcDeviceResumeSOFT(device_);
    paused_ = false;
}

void AudioDevice::pauseLocked()
{
    if (output_)
        output_->pause();
    else
        alcDevicePauseSOFT(device_);
    paused_ = true;
}

void AudioDevice::soundStarted()
{
    if (output_) output_->soundStarted();
}

void AudioDevice::cut()
{
    ++cuts_;
    if (output_) output_->cut();
}

void AudioDevice::hold()
{
    std::lock_guard lock(activityMutex_);
    ++holds_;
    resumeLocked();
}

void AudioDevice::release()
{
    {
        std::lock_guard lock(activityMutex_);
        if (holds_ > 0) --holds_;
        quietFrom_ = std::max(quietFrom_, Clock::now());
    }
    activityChanged_.notify_all();
}

void AudioDevice::keepAwakeFor(std::chrono::milliseconds duration)
{
    {
        std::lock_guard lock(activityMutex_);
        quietFrom_ = std::max(quietFrom_, Clock::now() + duration);
        resumeLocked();
    }
    activityChanged_.notify_all();
}

bool AudioDevice::paused() const
{
    std::lock_guard lock(activityMutex_);
    return paused_;
}

// The pausing thread sleeps until the quiet spell after the last sound has passed.
void AudioDevice::pauseWhenIdle()
{
    std::unique_lock lock(activityMutex_);
    while (!quit_) {
        // A device mixed by render() stops its faded sources there, by the frames it mixed.
        Clock::time_point wakeAt = loopback_ ? Clock::time_point::max() : stopFaded();
        if (!paused_ && holds_ == 0) {
            const Clock::time_point idleAt = quietFrom_ + idlePause_;
            if (Clock::now() >= idleAt) {
                pauseLocked();
                continue;
            }
            wakeAt = std::min(wakeAt, idleAt);
        }
        if (wakeAt == Clock::time_point::max())
            activityChanged_.wait(lock);
        else
            activityChanged_.wait_until(lock, wakeAt);
    }
}

}  // namespace tarvika
