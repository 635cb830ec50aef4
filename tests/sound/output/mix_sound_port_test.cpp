#include "sound/output/mix_sound_port.h"

#include "audio/mix/audio_device.h"
#include "rendering_host.h"
#include "sim_tone_timer.h"
#include "sound/device_sounds.h"
#include "sound/wave_list.h"
#include "soundbank/default_bank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tarvika {
namespace {

constexpr int kLoud = 64;

// The default bank on a loopback device, and the program's tone player on a host whose time is
// the rendered audio.
struct MixPortFixture : ::testing::Test {
    MixPortFixture() { waves.load(defaultSoundBank(), &port); }
    ~MixPortFixture() override { waves.clear(); }

    std::vector<double> leftOf(Frame from, Frame to) const
    {
        std::vector<double> samples;
        for (Frame i = from; i < to; ++i) samples.push_back(host.left()[static_cast<std::size_t>(i)] / 32768.0);
        return samples;
    }
    Frame now() const { return device->rendered(); }
    int largestStep(Frame from, Frame to) const
    {
        int step = 0;
        for (Frame i = from + 1; i < to; ++i) step = std::max(step, std::abs(host.left()[i] - host.left()[i - 1]));
        return step;
    }
    Frame firstLoud(Frame from = 0) const
    {
        for (Frame i = from; i < std::ssize(host.left()); ++i)
            if (std::abs(host.left()[i]) > kLoud) return i;
        return -1;
    }
    Frame lastLoud(Frame from = 0) const
    {
        for (Frame i = std::ssize(host.left()) - 1; i >= from; --i)
            if (std::abs(host.left()[i]) > kLoud) return i;
        return -1;
    }
    // Where sound begins after silence, from `from` on.
    std::vector<Frame> onsets(Frame from) const
    {
        std::vector<Frame> found;
        Frame quietSince = from - framesForMs(5) - 1;
        for (Frame i = from; i < std::ssize(host.left()); ++i) {
            if (std::abs(host.left()[i]) <= kLoud) continue;
            if (i - quietSince > framesForMs(5)) found.push_back(i);
            quietSince = i;
        }
        return found;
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
            const double phase = 2 * std::numbers::pi * hertz * static_cast<double>(i) / kMixRate;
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

    std::unique_ptr<AudioDevice> device = AudioDevice::openLoopback();
    test::RenderingHost host{*device};
    MixSoundPort port{*device};
    WaveList waves;
    // The port keeps the audio clock: the tones never use the timer.
    SimHost simHost;
    test::SimToneTimer unusedTimer{simHost};
    SoundState state;
    DeviceSounds sounds{state, waves, unusedTimer, host};
};

TEST_F(MixPortFixture, PitchVolumeAndChordsComeOutAsAsked)
{
    for (double hertz : {200.0, 440.0, 1000.0, 2000.0, 3500.0}) {
        WaveListItem& item = tone("snd13", hertz);
        const Frame from = now();
        host.sleepMs(200);
        item.stop();
        EXPECT_NEAR(dominantFrequency(leftOf(from, now())), hertz, hertz * 0.01) << hertz << " Hz";
    }
    // A 2 Hz rest has nothing above a few hertz; -600 is half the gain of 0, -10000 nothing.
    WaveListItem& rest = tone("snd11", 2);
    Frame from = now();
    host.sleepMs(100);
    EXPECT_LT(largestStep(from + framesForMs(5), now()), 33);
    rest.stop();
    WaveListItem& item = tone("snd13", 440, 0);
    from = now();
    host.sleepMs(100);
    const double full = rms(leftOf(from, now()));
    for (const auto& [volume, gain] : {std::pair{-600, 0.5012}, {-2000, 0.1}, {-10000, 0.0}}) {
        item.setVolume(volume);
        from = now();
        host.sleepMs(100);
        EXPECT_NEAR(rms(leftOf(from, now())) / full, gain, 0.01) << volume;
    }
    item.stop();
    tone("snd11", 500);
    tone("snd21", 1250);
    tone("snd31", 2000);
    from = now();
    host.sleepMs(200);
    const auto chord = leftOf(from, now());
    for (double hertz : {500.0, 1250.0, 2000.0}) EXPECT_GT(magnitudeAt(chord, hertz), 10 * magnitudeAt(chord, 800));
}

TEST_F(MixPortFixture, ToneLastsItsTimeInTheMix)
{
    for (int ms : {20, 15, 50, 100}) {
        const Frame from = now();
        sounds.basicsound({1000}, ms, 1);
        host.sleepMs(50);
        const Frame length = lastLoud(from) - firstLoud(from) + 1;
        EXPECT_NEAR(double(length), double(framesForMs(ms)), framesForMs(1)) << ms << " ms";
        EXPECT_LE(now() - lastLoud(from), framesForMs(55)) << "the wait outlasted the tone";
    }
}

TEST_F(MixPortFixture, SequencesKeepTheirPace)
{
    // The game's draw sound: 8 runs of 13 tones of 15 ms.
    const Frame from = now();
    for (int run = 0; run < 8; ++run)
        for (int hertz = 200; hertz <= 1400; hertz += 100) sounds.basicsound({double(hertz)}, 15, 3);
    host.sleepMs(20);
    const double nominal = double(framesForMs(8 * 13 * 15));
    EXPECT_NEAR(double(lastLoud(from) - firstLoud(from) + 1), nominal, nominal * 0.005);

    // The key prompt's click, played with wait again and again, comes every 70 ms.
    const Frame clicks = now();
    for (int i = 0; i < 6; ++i) sounds.playclick(9);
    const std::vector<Frame> at = onsets(clicks);
    ASSERT_EQ(at.size(), 6u);
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], framesForMs(70)) << i;
    EXPECT_LE(now() - (at.back() + framesForMs(70)), 5) << "the last wait outlasted its click";
}

TEST_F(MixPortFixture, KeyEndsTheToneAtOnceAndAStopDoesNotClick)
{
    const Frame from = now();
    const Frame key = from + framesForMs(100);
    host.at(key, [&] { sounds.TimerTimer(); });
    sounds.basicsound({440}, 1000, 1);
    EXPECT_NEAR(double(now() - key), 0, AudioDevice::kPeriodFrames) << "the key did not end the wait";
    host.sleepMs(50);
    EXPECT_NEAR(double(lastLoud(from) - key), 0, AudioDevice::kPeriodFrames + MixedSound::kFadeFrames);
    EXPECT_LE(largestStep(key - 10, now()), largestStep(from, key - 10)) << "the stop clicks";

    // A sound played once ends with its wave.
    waves.find("beep").play(false, host);
    const Frame beep = now();
    host.sleepMs(400);
    EXPECT_GE(firstLoud(beep), 0);
    EXPECT_LT(lastLoud(beep), beep + framesForMs(300));
}

}  // namespace
}  // namespace tarvika
