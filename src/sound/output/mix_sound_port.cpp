#include "sound/output/mix_sound_port.h"

#include "audio/mix/audio_device.h"
#include "audio/mix/wave.h"
#include "sound/bank/riff_wave.h"

#include <algorithm>
#include <cmath>

namespace tarvika {

namespace {

// Sounds are played at most this many times faster than their own rate (tones need about 5).
constexpr double kMaxSpeedUp = 255.0;

std::shared_ptr<const Wave> decodeWave(const std::vector<std::uint8_t>& image)
{
    const RiffWave format = parseRiffWave(image);
    auto wave = std::make_shared<Wave>();
    wave->channels = format.channels;
    wave->rate = format.sampleRate;
    for (std::int16_t s : decodeSamples(image)) wave->samples.push_back(static_cast<float>(s) / 32768.0f);
    return wave;
}

// One playing copy: each play is a sound of its own on the mix.
class MixVoice final : public SoundVoice {
public:
    MixVoice(AudioDevice& device, std::shared_ptr<const Wave> wave) : device_(device), wave_(std::move(wave)) {}
    ~MixVoice() override
    {
        device_.cancel(ended_);
        if (sound_) device_.stop(sound_);
    }

    void play(bool looped) override
    {
        device_.cancel(ended_);
        ended_ = 0;
        if (sound_) device_.stop(sound_);
        looped_ = looped;
        sound_ = device_.play(wave_, looped, rate(), gain_);
    }

    void stop() override
    {
        if (sound_) device_.stop(sound_);
    }

    bool playing() const override { return sound_ && device_.sounding(sound_); }

    std::int64_t lengthMs() const override
    {
        return static_cast<std::int64_t>(1000.0 * static_cast<double>(wave_->frames()) / rate());
    }

    void setFrequency(std::uint32_t samplesPerSecond) override
    {
        frequency_ = samplesPerSecond;
        if (sound_ && looped_) device_.setRate(sound_, rate());
    }

    void setVolume(std::int32_t hundredthsOfDb) override
    {
        gain_ = gainForVolume(hundredthsOfDb);
        if (sound_) device_.setGain(sound_, gain_);
    }

    void setPan(std::int32_t) override {}

    bool whenEnded(std::function<void()> ended) override
    {
        device_.cancel(ended_);
        ended_ = sound_ ? device_.whenEnded(sound_, std::move(ended)) : 0;
        return sound_ != 0;
    }

private:
    double rate() const
    {
        const double own = wave_->rate;
        if (frequency_ == 0) return own;
        return std::clamp(static_cast<double>(frequency_), own / 10000.0, own * kMaxSpeedUp);
    }

    AudioDevice& device_;
    std::shared_ptr<const Wave> wave_;
    AudioDevice::SoundId sound_ = 0;
    AudioDevice::NoticeId ended_ = 0;
    bool looped_ = false;
    std::uint32_t frequency_ = 0;
    float gain_ = 1.0f;
};

class MixPreparedWave final : public PreparedWave {
public:
    MixPreparedWave(AudioDevice& device, std::shared_ptr<const Wave> wave) : device_(device), wave_(std::move(wave)) {}
    std::unique_ptr<SoundVoice> newVoice() override { return std::make_unique<MixVoice>(device_, wave_); }

private:
    AudioDevice& device_;
    std::shared_ptr<const Wave> wave_;
};

}  // namespace

float gainForVolume(std::int32_t hundredthsOfDb)
{
    const std::int32_t v = std::clamp(hundredthsOfDb, -10000, 0);
    return v <= -10000 ? 0.0f : static_cast<float>(std::pow(10.0, v / 2000.0));
}

MixSoundPort::MixSoundPort(AudioDevice& device) : device_(device) {}

std::unique_ptr<PreparedWave> MixSoundPort::prepare(const std::vector<std::uint8_t>& riffWave)
{
    return std::make_unique<MixPreparedWave>(device_, decodeWave(riffWave));
}

bool MixSoundPort::endTonesAfter(std::int64_t ms, std::function<void()> ended)
{
    device_.cancel(tonesEnd_);
    tonesEnd_ = device_.endLoopedAfter(ms, std::move(ended));
    return true;
}

void MixSoundPort::cancelTonesEnd()
{
    device_.cancel(tonesEnd_);
    tonesEnd_ = 0;
}

}  // namespace tarvika
