#include "soundbank/tone_waves.h"

#include "sound/bank/riff_wave.h"
#include "soundbank/synth.h"

#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace tarvika {

namespace {

// Harmonics 1 to 5 only: played up to 3500 Hz, the fifth stays below 17.5 kHz and nothing aliases.
using Harmonics = std::array<double, 5>;

struct Timbre {
    int set;
    Harmonics amplitudes;
};

// A different colour per set, all soft enough to hear all day.
constexpr std::array<Timbre, 5> kTimbres{{
    {0, {1.0, 0.10, 0.04, 0.0, 0.0}},    // almost a pure sine, like a flute
    {1, {1.0, 0.40, 0.18, 0.08, 0.0}},   // mellow organ; blends well in chords
    {3, {1.0, 0.0, 0.36, 0.0, 0.14}},    // odd harmonics: hollow, like a clarinet
    {5, {1.0, 0.55, 0.35, 0.20, 0.10}},  // full and bright, like a soft reed
    {9, {1.0, 0.60, 0.0, 0.30, 0.0}},    // octaves only: an organ with octave stops
}};

std::vector<double> period(const Harmonics& amplitudes, unsigned signs)
{
    std::vector<double> cycle(kTonePeriod, 0.0);
    for (int n = 0; n < kTonePeriod; ++n) {
        for (int h = 0; h < 5; ++h) {
            const double sign = (signs >> h & 1u) ? -1.0 : 1.0;
            cycle[n] += sign * amplitudes[h] * std::sin(2 * std::numbers::pi * (h + 1) * n / kTonePeriod);
        }
    }
    return cycle;
}

double loudest(const std::vector<double>& cycle)
{
    double peak = 0;
    for (double s : cycle) peak = std::max(peak, std::abs(s));
    return peak;
}

// Sines only, so every period starts on a zero crossing; of the sign patterns of the overtones,
// the one with the lowest peak leaves the most loudness within the chord headroom.
std::vector<double> gentlestPeriod(const Harmonics& amplitudes)
{
    std::vector<double> best = period(amplitudes, 0);
    for (unsigned signs = 2; signs < 32; signs += 2) {
        auto candidate = period(amplitudes, signs);
        if (loudest(candidate) < loudest(best)) best = std::move(candidate);
    }
    return best;
}

}  // namespace

const std::vector<ToneSet>& toneSets()
{
    static const std::vector<ToneSet> sets{{0, 1}, {1, 4}, {3, 1}, {5, 2}, {9, 1}};
    return sets;
}

std::vector<std::uint8_t> toneWave(int set)
{
    for (const Timbre& timbre : kTimbres) {
        if (timbre.set != set) continue;
        const std::vector<std::int16_t> cycle = toPcm16(gentlestPeriod(timbre.amplitudes), kTonePeak);
        std::vector<std::int16_t> samples;
        samples.reserve(cycle.size() * kTonePeriods);
        for (int i = 0; i < kTonePeriods; ++i) samples.insert(samples.end(), cycle.begin(), cycle.end());
        return writeRiffWave16(samples, kToneRate);
    }
    throw std::invalid_argument("no tone timbre for sound set " + std::to_string(set));
}

}  // namespace tarvika
