#define AL_ALEXT_PROTOTYPES
#include "audio/openal/openal_output.h"

#include "messages/user_error.h"

#include <AL/alext.h>

#include <algorithm>
#include <stdexcept>

namespace tarvika {

namespace {

constexpr Frame kPieceFrames = kMixRate / 200;  // 5 ms
constexpr Frame kAheadFrames = 4 * kPieceFrames;
constexpr auto kStep = std::chrono::milliseconds(5);

ALint sourceInt(ALuint source, ALenum param)
{
    ALint value = 0;
    alGetSourcei(source, param, &value);
    return value;
}

}  // namespace

std::unique_ptr<AudioDevice> OpenAlOutput::open(std::chrono::milliseconds idlePause)
{
    return AudioDevice::openWithOutput([](AudioDevice& device) { return std::make_unique<OpenAlOutput>(device); },
                                       idlePause);
}

namespace {


}  // namespace

OpenAlOutput::OpenAlOutput(AudioDevice& device) : device_(device)
{
    alDevice_ = alcOpenDevice(nullptr);
    if (!alDevice_) throw UserError({MessageId::OpenAlNoDevice, {}});
    const ALCint attributes[] = {ALC_FREQUENCY, kMixRate, 0};
    context_ = alcCreateContext(alDevice_, attributes);
    if (!context_ || !alcMakeContextCurrent(context_)) {
        if (context_) alcDestroyContext(context_);
        alcCloseDevice(alDevice_);
        throw UserError({MessageId::OpenAlNoContext, {}});
    }
    canPause_ = alcIsExtensionPresent(alDevice_, "ALC_SOFT_pause_device");
    alGenSources(1, &source_);
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    scratch_.resize(static_cast<std::size_t>(kPieceFrames) * 2);
    thread_ = std::thread([this] { run(); });
}

OpenAlOutput::~OpenAlOutput()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    for (const Queued& q : queued_) free_.push_back(q.buffer);
    if (!free_.empty()) alDeleteBuffers(static_cast<ALsizei>(free_.size()), free_.data());
    if (canPause_) alcDeviceResumeSOFT(alDevice_);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(alDevice_);
}

Frame OpenAlOutput::playingLocked() const
{
    if (queued_.empty()) return written_;
    return playedBase_ + (started_ ? sourceInt(source_, AL_SAMPLE_OFFSET) : 0);
}

void OpenAlOutput::retirePlayedLocked()
{
    for (ALint done = sourceInt(source_, AL_BUFFERS_PROCESSED); done > 0 && !queued_.empty(); --done) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        playedBase_ += queued_.front().frames;
        free_.push_back(queued_.front().buffer);
        queued_.pop_front();
    }
}

void OpenAlOutput::topUpLocked()
{
    while (written_ - playedBase_ < kAheadFrames) {
        device_.renderAt(written_, scratch_.data(), static_cast<int>(kPieceFrames));
        ALuint buffer = 0;
        if (free_.empty()) {
            alGenBuffers(1, &buffer);
        } else {
            buffer = free_.back();
            free_.pop_back();
        }
        alBufferData(buffer, AL_FORMAT_STEREO16, scratch_.data(),
                     static_cast<ALsizei>(scratch_.size() * sizeof(std::int16_t)), kMixRate);
        alSourceQueueBuffers(source_, 1, &buffer);
        queued_.push_back({buffer, kPieceFrames});
        if (queued_.size() == 1) playedBase_ = written_;
        written_ += kPieceFrames;
    }
    if (sourceInt(source_, AL_SOURCE_STATE) != AL_PLAYING) {
        if (started_) ++underflows_;
        alSourcePlay(source_);
        started_ = true;
    }
}

// What is queued is dropped and mixed again from the frame OpenAL takes now.
void OpenAlOutput::restartLocked()
{
    const Frame playing = playingLocked();
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    for (const Queued& q : queued_) free_.push_back(q.buffer);
    queued_.clear();
    started_ = false;
    written_ = playing;
    playedBase_ = written_;
}

void OpenAlOutput::resumeLocked()
{
    if (!paused_) return;
    if (canPause_) alcDeviceResumeSOFT(alDevice_);
    paused_ = false;
    awakeFrom_ = written_;
    wake_.notify_all();
}

void OpenAlOutput::run()
{
    std::unique_lock lock(mutex_);
    while (!quit_) {
        if (paused_) {
            wake_.wait(lock, [this] { return quit_ || !paused_; });
            continue;
        }
        retirePlayedLocked();
        topUpLocked();
        const Frame playing = playingLocked();
        playing_ = playing;
        device_.runNotices(playing + kPieceFrames);
        device_.forgetBefore(playing - kMixRate);
        if (std::max(device_.quietFrom(), awakeFrom_) + framesForMs(device_.idlePause().count()) <= playing) {
            restartLocked();
            if (canPause_) alcDevicePauseSOFT(alDevice_);
            paused_ = true;
            continue;
        }
        wake_.wait_for(lock, kStep);
    }
}

Frame OpenAlOutput::changeableFrom()
{
    std::lock_guard lock(mutex_);
    resumeLocked();
    return playingLocked() + kPieceFrames / 2;
}

Frame OpenAlOutput::playingAt() const
{
    return paused_ ? -1 : playing_.load();
}

void OpenAlOutput::remixFrom(Frame frame)
{
    {
        std::lock_guard lock(mutex_);
        resumeLocked();
        if (frame < written_) {
            restartLocked();
            topUpLocked();
        }
    }
    wake_.notify_all();
}

void OpenAlOutput::noticesChanged()
{
    wake_.notify_all();
}

}  // namespace tarvika
