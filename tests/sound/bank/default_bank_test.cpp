/*
 * Checks the default sounds by decoding each wave and measuring its samples. The bank is built
 * once and shared by the tests, which split it by name: names starting with snd are looped tones,
 * the rest are short sounds that don't loop. Tones are checked for pitch, harmonics, loudness and
 * seamless repeating, the short ones for soft edges and length. Nothing is played; the verdict
 * comes from the numbers alone.
 */
#include "soundbank/default_bank.h"

#include "sound/bank/riff_wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <map>
#include <numbers>
#include <set>
#include <span>

namespace tarvika {
namespace {

const std::vector<WaveItem>& bank()
{
    static const std::vector<WaveItem> items = defaultSoundBank();
    return items;
}

std::vector<std::int16_t> samplesOf(const WaveItem& item)
{
    return decodeSamples(item.wave);
}

int peakOf(std::span<const std::int16_t> samples)
{
    int peak = 0;
    for (std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

bool isTone(const WaveItem& item)
{
    return item.name.starts_with("snd");
}

TEST(DefaultBank, HoldsEveryPlayedNameOnceWithItsKind)
{
    const std::set<std::string> played{"beep",  "click2", "click9", "click13", "click16", "click19", "snd10", "snd11",
                                       "snd13", "snd19",  "snd21",  "snd31",   "snd41",   "snd15",   "snd25"};
    // A multiset keeps duplicates, so a name listed twice fails the comparison at the end.
    std::multiset<std::string> names;
    for (const WaveItem& item : bank()) {
        SCOPED_TRACE(item.name);
        names.insert(item.name);
        const RiffWave wave = parseRiffWave(item.wave);
        EXPECT_EQ(wave.channels, 1);
        EXPECT_EQ(wave.bitsPerSample, 16);
        EXPECT_EQ(item.looped, isTone(item));
        if (isTone(item)) {
            // 28160 samples a second over a 64-sample period gives a pitch of 440 Hz.
            EXPECT_EQ(wave.sampleRate, 64u * 440);
        } else {
            EXPECT_TRUE(wave.sampleRate == 22050 || wave.sampleRate == 44100) << wave.sampleRate;
        }
    }
    EXPECT_EQ(names, std::multiset<std::string>(played.begin(), played.end()));
}

// Harmonic k's amplitude in one 64-sample period, relative to full scale.
double harmonic(const std::vector<std::int16_t>& samples, int k)
{
    // Correlates one period with k turns of a circle. Doubling and dividing by 64 gives the peak
    // amplitude: a sine of peak 16384 at k = 1 yields 0.5. For k = 0 and k = 32 the doubling gives
    // twice the real amplitude, which makes those limits stricter.
    std::complex<double> sum;
    for (int n = 0; n < 64; ++n)
        sum += static_cast<double>(samples[n]) * std::polar(1.0, -2 * std::numbers::pi * k * n / 64);
    return 2 * std::abs(sum) / 64 / 32768;
}

TEST(DefaultBank, TonesRepeatEvery64SamplesWithFewHarmonics)
{
    for (const WaveItem& item : bank()) {
        if (!isTone(item)) continue;
        SCOPED_TRACE(item.name);
        const auto samples = samplesOf(item);
        ASSERT_GE(samples.size(), 64u * 8);
        // A looped tone must end on a full period, or the jump back to the start would break the
        // wave and be heard as a click.
        ASSERT_EQ(samples.size() % 64, 0u);
        EXPECT_EQ(samples.front(), 0);
        for (std::size_t i = 64; i < samples.size(); ++i) ASSERT_EQ(samples[i], samples[i - 64]) << "at sample " << i;

        // Pitch comes from the 64-sample period, not a shorter one, and nothing above the 5th harmonic.
        const double fundamental = harmonic(samples, 1);
        EXPECT_GT(fundamental, 0.1);
        for (int k = 2; k <= 5; ++k) EXPECT_LT(harmonic(samples, k), fundamental) << "harmonic " << k;
        for (int k = 6; k <= 32; ++k) EXPECT_LT(harmonic(samples, k), 0.0005) << "harmonic " << k;
        EXPECT_LT(std::abs(harmonic(samples, 0)), 0.0005) << "DC";
    }
}

TEST(DefaultBank, ChordsOfFourTonesCannotClipAndEachSetSoundsItsOwn)
{
    std::map<char, std::vector<std::uint8_t>> waveOfSet;
    for (const WaveItem& item : bank()) {
        if (!isTone(item)) continue;
        SCOPED_TRACE(item.name);
        const int peak = peakOf(samplesOf(item));
        // Four peaks may add up to at most 32767, so each is limited to 8191; the lower bound of
        // 6553 keeps the tones from being too quiet.
        EXPECT_LE(4 * peak, 32767);
        EXPECT_GE(peak, 32767 / 5);
        // The last digit picks the set: snd11, snd21, snd31 and snd41 share set 1 and must hold
        // identical bytes. emplace keeps the first wave, and later ones are compared with it.
        const char set = item.name.back();
        const auto [known, added] = waveOfSet.emplace(set, item.wave);
        if (!added) {
            EXPECT_EQ(known->second, item.wave) << "channels of one set differ";
        }
    }
    ASSERT_EQ(waveOfSet.size(), 5u);
    for (auto a = waveOfSet.begin(); a != waveOfSet.end(); ++a)
        for (auto b = std::next(a); b != waveOfSet.end(); ++b)
            EXPECT_NE(a->second, b->second) << a->first << " " << b->first;
}

TEST(DefaultBank, ShortSoundsFadeInAndOutAndStayShort)
{
    for (const WaveItem& item : bank()) {
        if (isTone(item)) continue;
        SCOPED_TRACE(item.name);
        const RiffWave wave = parseRiffWave(item.wave);
        const auto samples = samplesOf(item);
        const int peak = peakOf(samples);
        EXPECT_GT(peak, 32767 / 10);
        EXPECT_LE(std::abs(samples.front()), 32767 / 100);
        EXPECT_LE(std::abs(samples.back()), 32767 / 100);
        // No step at either end: the first and last 0.2 ms stay well below the sound's peak.
        const std::size_t edge = wave.sampleRate / 5000;
        EXPECT_LE(peakOf(std::span(samples).first(edge)), peak / 4);
        EXPECT_LE(peakOf(std::span(samples).last(edge)), peak / 4);
        // The program waits for every click and beep to end.
        EXPECT_LE(wave.durationMs(), 150);
    }
}

TEST(DefaultBank, KeyWaitTickLeavesSilenceForASteadyPace)
{
    const auto tick = std::find_if(bank().begin(), bank().end(), [](const WaveItem& i) { return i.name == "click9"; });
    ASSERT_NE(tick, bank().end());
    const RiffWave wave = parseRiffWave(tick->wave);
    EXPECT_GE(wave.durationMs(), 50);
    EXPECT_LE(wave.durationMs(), 100);
    // The tick itself is over within the first 20 ms; the rest is silence.
    const auto samples = samplesOf(*tick);
    // A fiftieth of a second is 441 samples at 22050 Hz; from there on the peak may be at most
    // 163.
    const std::size_t quiet = wave.sampleRate / 50;
    EXPECT_LE(peakOf(std::span(samples).subspan(quiet)), 32767 / 200);
}

}  // namespace
}  // namespace tarvika
