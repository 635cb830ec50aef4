#include "host/sim_host.h"
#include "audio/openal/audio_device.h"
#include "sound/output/openal_sound_port.h"
#include "sound/wave_list.h"
#include "soundbank/default_bank.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tarvika {
namespace {

constexpr int kRate = 48000;

// Renders the default bank's items through a loopback device and looks at what comes out.
struct LoopbackFixture : ::testing::Test {
    LoopbackFixture()
    {
        device = AudioDevice::openLoopback(kRate);
        port = std::make_unique<OpenAlSoundPort>(*device);
        waves.load(defaultSoundBank(), port.get());
    }
    ~LoopbackFixture() override { waves.clear(); }

    // Left channel of the next `ms` milliseconds.
    std::vector<double> render(int ms)
    {
        std::vector<std::int16_t> stereo(static_cast<std::size_t>(kRate * ms / 1000 * 2));
        device->render(stereo.data(), static_cast<int>(stereo.size() / 2));
        std::vector<double> left;
        for (std::size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i] / 32768.0);
        return left;
    }

    WaveListItem& tone(const char* name, double hertz, std::int32_t volume = 0)
    {
        WaveListItem& item = waves.find(name);
        item.setLooped(true);
        item.setFrequency(static_cast<std::uint32_t>(hertz) * 64);
        item.setVolume(volume);
        item.play(false, host);
        return item;
    }

    static double magnitudeAt(const std::vector<double>& samples, double hertz)
    {
        double re = 0, im = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double phase = 2 * std::numbers::pi * hertz * static_cast<double>(i) / kRate;
            re += samples[i] * std::cos(phase);
            im += samples[i] * std::sin(phase);
        }
        return 2 * std::hypot(re, im) / static_cast<double>(samples.size());
    }

    static double rms(const std::vector<double>& samples)
    {
        double sum = 0;
        for (double s : samples) sum += s * s;
        return std::sqrt(sum / static_cast<double>(samples.size()));
    }

    // The strongest frequency between 20 Hz and 5 kHz, found to 0.1 % by a fine scan around the peak.
    static double dominantFrequency(const std::vector<double>& samples)
    {
        double best = 0, bestMagnitude = 0;
        for (double f = 20; f < 5000; f *= 1.01) {
            const double m = magnitudeAt(samples, f);
            if (m > bestMagnitude) bestMagnitude = m, best = f;
        }
        for (double f = best * 0.99; f < best * 1.01; f += best * 0.0005) {
            const double m = magnitudeAt(samples, f);
            if (m > bestMagnitude) bestMagnitude = m, best = f;
        }
        return best;
    }

    // OpenAL Soft names its sources 1, 2, ...: the playing ones among the first thousand.
    static int playingSources()
    {
        int count = 0;
        for (ALuint id = 1; id < 1000; ++id) {
            if (!alIsSource(id)) continue;
            ALint state = AL_STOPPED;
            alGetSourcei(id, AL_SOURCE_STATE, &state);
            count += state == AL_PLAYING;
        }
        return count;
    }

    std::unique_ptr<AudioDevice> device;
    std::unique_ptr<OpenAlSoundPort> port;
    WaveList waves;
    SimHost host;
};

TEST_F(LoopbackFixture, RequestedPitchSoundsWithinOnePercent)
{
    for (double hertz : {200.0, 440.0, 1000.0, 2000.0, 3500.0}) {
        WaveListItem& item = tone("snd13", hertz);
        render(20);
        const double measured = dominantFrequency(render(200));
        item.stop();
        render(20);
        EXPECT_NEAR(measured, hertz, hertz * 0.01) << hertz << " Hz";
    }
}

TEST_F(LoopbackFixture, TwoHertzRestIsSilent)
{
    tone("snd11", 2);
    const auto samples = render(200);
    double largestStep = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) largestStep = std::max(largestStep, std::fabs(samples[i] - samples[i - 1]));
    EXPECT_LT(largestStep, 0.001) << "nothing above a few hertz";
}

TEST_F(LoopbackFixture, ChordGivesAPeakPerTone)
{
    tone("snd11", 500);
    tone("snd21", 1250);
    tone("snd31", 2000);
    render(20);
    const auto samples = render(200);
    const double a = magnitudeAt(samples, 500), b = magnitudeAt(samples, 1250), c = magnitudeAt(samples, 2000);
    const double between = magnitudeAt(samples, 800);
    EXPECT_GT(a, 10 * between);
    EXPECT_GT(b, 10 * between);
    EXPECT_GT(c, 10 * between);
}

TEST_F(LoopbackFixture, VolumeInHundredthsOfADecibelGivesTheGain)
{
    WaveListItem& item = tone("snd13", 440, 0);
    render(20);
    const double full = rms(render(100));
    const struct {
        std::int32_t volume;
        double gain;
    } cases[] = {{-600, 0.5012}, {-2000, 0.1}, {-10000, 0.0}};
    for (const auto& c : cases) {
        item.setVolume(c.volume);
        render(20);
        EXPECT_NEAR(rms(render(100)) / full, c.gain, 0.01) << c.volume;
    }
}

TEST_F(LoopbackFixture, StopFadesWithoutAClickAndPlayOnceEnds)
{
    WaveListItem& item = tone("snd13", 440);
    render(20);
    item.stop();
    const auto tail = render(20);
    double largestStep = 0;
    for (std::size_t i = 1; i < tail.size(); ++i) largestStep = std::max(largestStep, std::fabs(tail[i] - tail[i - 1]));
    EXPECT_LT(largestStep, 0.06) << "a 440 Hz tone at a quarter of full scale steps by at most 0.015 a sample";
    EXPECT_LT(rms(render(20)), 0.001);

    WaveListItem& beep = waves.find("beep");
    beep.play(false, host);
    render(5);
    EXPECT_GT(rms(render(20)), 0.01);
    render(300);
    EXPECT_LT(rms(render(20)), 0.001) << "a sound that plays once ends";
}

TEST_F(LoopbackFixture, StoppedLoopedToneIsNoLongerMixedAfterItsFade)
{
    WaveListItem& item = tone("snd11", 440);
    tone("snd21", 660);
    render(20);
    EXPECT_EQ(playingSources(), 2);
    item.stop();
    render(20);
    EXPECT_EQ(playingSources(), 1) << "the faded looped source goes on being mixed";
    EXPECT_NEAR(magnitudeAt(render(100), 440), 0.0, 0.001);

    // Stopped and played again before the fade is over: the new play keeps sounding.
    item.play(false, host);
    item.stop();
    item.play(false, host);
    render(50);
    EXPECT_EQ(playingSources(), 2);
    EXPECT_GT(magnitudeAt(render(100), 440), 0.05);
    waves.find("snd21").stop();
    item.stop();
    render(20);
    EXPECT_EQ(playingSources(), 0);
}

}  // namespace
}  // namespace tarvika
