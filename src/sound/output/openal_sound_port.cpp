#include "sound/output/openal_sound_port.h"

#include "sound/bank/riff_wave.h"
#include "audio/openal/audio_device.h"

#include <AL/al.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace tarvika {

namespace {

// OpenAL Soft mixes at most 255 times the buffer's rate.
constexpr float kMaxPitch = 255.0f;

class AlBuffer {
public:
    explicit AlBuffer(const std::vector<std::uint8_t>& image)
    {
        const RiffWave wave = parseRiffWave(image);
        const std::vector<std::int16_t> samples = decodeSamples(image);
        alGetError();
        alGenBuffers(1, &id_);
        alBufferData(id_, wave.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                     static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)),
                     static_cast<ALsizei>(wave.sampleRate));
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &id_);
            throw std::runtime_error("Wave is invalid");
        }
        rate_ = wave.sampleRate;
        frames_ = wave.frameCount();
    }
    ~AlBuffer() { alDeleteBuffers(1, &id_); }
    AlBuffer(const AlBuffer&) = delete;
    AlBuffer& operator=(const AlBuffer&) = delete;

    ALuint id() const { return id_; }
    std::uint32_t rate() const { return rate_; }
    std::size_t frames() const { return frames_; }

private:
    ALuint id_ = 0;
    std::uint32_t rate_ = 0;
    std::size_t frames_ = 0;
};

// A playing copy. Two AL sources take turns: a stopped one fades out (a gain ramp over one mixer
// update) while the other may already start the next sound.
class AlVoice final : public SoundVoice {
public:
    AlVoice(AudioDevice& device, std::shared_ptr<AlBuffer> buffer) : device_(device), buffer_(std::move(buffer))
    {
        alGenSources(static_cast<ALsizei>(sources_.size()), sources_.data());
        for (ALuint source : sources_) {
            alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer_->id()));
            alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        }
    }
    ~AlVoice() override
    {
        for (ALuint source : sources_) device_.cancelStop(source);
        letDeviceRest();
        alSourceStopv(static_cast<ALsizei>(sources_.size()), sources_.data());
        alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
    }

    void play(bool looped) override
    {
        fadeOut();
        current_ = 1 - current_;
        const ALuint source = sources_[current_];
        device_.cancelStop(source);
        alSourceStop(source);  // silent by now, or a fade that is cut short
        alSourceRewind(source);
        alSourcei(source, AL_LOOPING, looped ? AL_TRUE : AL_FALSE);
        applyPitch();
        alSourcef(source, AL_GAIN, gain_);
        keepDeviceAwake(looped);
        alSourcePlay(source);
        active_ = true;
        device_.soundStarted();
    }

    void stop() override
    {
        fadeOut();
        active_ = false;
        letDeviceRest();
    }

    bool playing() const override
    {
        if (!active_) return false;
        ALint state = AL_STOPPED;
        alGetSourcei(sources_[current_], AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }

    std::int64_t lengthMs() const override
    {
        const double rate = frequency_ > 0 ? frequency_ : buffer_->rate();
        return static_cast<std::int64_t>(1000.0 * static_cast<double>(buffer_->frames()) / rate);
    }

    void setFrequency(std::uint32_t samplesPerSecond) override
    {
        frequency_ = samplesPerSecond;
        if (active_) applyPitch();
    }

    void setVolume(std::int32_t hundredthsOfDb) override
    {
        gain_ = gainForVolume(hundredthsOfDb);
        if (active_) alSourcef(sources_[current_], AL_GAIN, gain_);
    }

    void setPan(std::int32_t) override {}

private:
    // A looped sound holds the device until it stops; a sound played once keeps it awake for its length.
    void keepDeviceAwake(bool looped)
    {
        if (looped) {
            if (!holding_) device_.hold();
            holding_ = true;
            return;
        }
        letDeviceRest();
        device_.keepAwakeFor(std::chrono::milliseconds(lengthMs() + 100));
    }

    void letDeviceRest()
    {
        if (holding_) device_.release();
        holding_ = false;
    }

    // A looped source would go on being mixed at no gain: it is stopped once the fade is over.
    void fadeOut()
    {
        if (!active_) return;
        alSourcef(sources_[current_], AL_GAIN, 0.0f);
        device_.stopAfterFade(sources_[current_]);
    }

    void applyPitch()
    {
        float pitch = 1.0f;
        if (frequency_ > 0) pitch = static_cast<float>(frequency_) / static_cast<float>(buffer_->rate());
        alSourcef(sources_[current_], AL_PITCH, std::clamp(pitch, 0.0001f, kMaxPitch));
    }

    AudioDevice& device_;
    std::shared_ptr<AlBuffer> buffer_;
    std::array<ALuint, 2> sources_{};
    bool holding_ = false;
    std::size_t current_ = 0;
    bool active_ = false;
    std::uint32_t frequency_ = 0;
    float gain_ = 1.0f;
};

class AlPreparedWave final : public PreparedWave {
public:
    AlPreparedWave(AudioDevice& device, std::shared_ptr<AlBuffer> buffer) : device_(device), buffer_(std::move(buffer))
    {
    }
    std::unique_ptr<SoundVoice> newVoice() override { return std::make_unique<AlVoice>(device_, buffer_); }

private:
    AudioDevice& device_;
    std::shared_ptr<AlBuffer> buffer_;
};

}  // namespace

float gainForVolume(std::int32_t hundredthsOfDb)
{
    const std::int32_t v = std::clamp(hundredthsOfDb, -10000, 0);
    return v <= -10000 ? 0.0f : static_cast<float>(std::pow(10.0, v / 2000.0));
}

OpenAlSoundPort::OpenAlSoundPort(AudioDevice& device) : device_(device) {}

void OpenAlSoundPort::silenceNow()
{
    device_.cut();
}

std::unique_ptr<PreparedWave> OpenAlSoundPort::prepare(const std::vector<std::uint8_t>& riffWave)
{
    return std::make_unique<AlPreparedWave>(device_, std::make_shared<AlBuffer>(riffWave));
}

}  // namespace tarvika
