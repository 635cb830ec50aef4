#define AL_ALEXT_PROTOTYPES
#include "sound/openal/audio_device.h"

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
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                 ALC_FREQUENCY, sampleRate, ALC_REFRESH, kRefreshHz, 0};
    ALCcontext* context = makeCurrentContext(device, attributes);
    return std::unique_ptr<AudioDevice>(new AudioDevice(device, context, true));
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
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

void AudioDevice::render(std::int16_t* interleavedStereo, int frames)
{
    if (!loopback_) throw std::logic_error("render() needs a loopback device");
    alcRenderSamplesSOFT(device_, interleavedStereo, frames);
}

void AudioDevice::startIdlePause(std::chrono::milliseconds idlePause)
{
    idlePause_ = idlePause;
    pauser_ = std::thread([this] { pauseWhenIdle(); });
}

void AudioDevice::resumeLocked()
{
    if (!paused_) return;
    alcDeviceResumeSOFT(device_);
    paused_ = false;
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
        if (paused_ || holds_ > 0) {
            activityChanged_.wait(lock);
            continue;
        }
        const Clock::time_point due = quietFrom_ + idlePause_;
        if (Clock::now() >= due) {
            alcDevicePauseSOFT(device_);
            paused_ = true;
            continue;
        }
        activityChanged_.wait_until(lock, due);
    }
}

}  // namespace tarvika
