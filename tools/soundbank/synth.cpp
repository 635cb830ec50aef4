/*
 * Builds a sound by adding sines and filtered noise into one shared buffer of doubles, then
 * shaping and converting it. render sizes that buffer to the sounding part, lets each partial and
 * burst add itself from its own start, applies the common release and pads with silence. toPcm16
 * scales last, so amplitudes in a design matter only relative to each other.
 */
#include "soundbank/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvika {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Raised cosine from 0 to 1 over `length` samples.
double rise(double position, double length)
{
    // Tested before the length, so position 0 gives 0 even when length is 0, and the division
    // below never sees a zero length.
    if (position <= 0) return 0;
    if (position >= length) return 1;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * position / length);
}

std::size_t samplesFor(double ms, int rate)
{
    return static_cast<std::size_t>(std::lround(ms * rate / 1000.0));
}

void addPartial(std::vector<double>& out, const Partial& p, double attack, int rate)
{
    const std::size_t start = samplesFor(p.startMs, rate);
    const double decay = p.decayMs * rate / 1000.0;
    // Log of the pitch ratio, or 0 for a steady pitch; a zero decay also gives 0, which keeps the
    // division by decay below out of reach. From 400 Hz to 200 Hz it is -0.693, and after one
    // decay time the pitch is about 258 Hz.
    const double glide = p.endHz > 0 && decay > 0 ? std::log(p.endHz / p.hz) : 0;
    double phase = 0;
    for (std::size_t i = start; i < out.size(); ++i) {
        const double t = static_cast<double>(i - start);
        const double envelope = rise(t, attack) * (decay > 0 ? std::exp(-t / decay) : 1.0);
        out[i] += p.amplitude * envelope * std::sin(phase);
        const double hz = glide != 0 ? p.hz * std::exp(glide * (1 - std::exp(-t / decay))) : p.hz;
        // Phase is accumulated step by step, so a gliding pitch bends the sine without jumps.
        phase = std::fmod(phase + kTwoPi * hz / rate, kTwoPi);
    }
}

void addBurst(std::vector<double>& out, const NoiseBurst& b, double attack, int rate)
{
    const std::size_t start = samplesFor(b.startMs, rate);
    const double decay = b.decayMs * rate / 1000.0;
    const double lowPass = 1 - std::exp(-kTwoPi * b.highHz / rate);
    const double highPass = 1 - std::exp(-kTwoPi * b.lowHz / rate);
    // Xorshift never leaves state 0, which would turn the noise into a constant.
    std::uint32_t state = b.seed ? b.seed : 1;
    double smooth = 0;
    double floor = 0;
    for (std::size_t i = start; i < out.size(); ++i) {
        // xorshift32: the same noise on every build.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const double white = static_cast<double>(state) / 2147483648.0 - 1.0;
        const double t = static_cast<double>(i - start);
        smooth += lowPass * (white * std::exp(-t / decay) - smooth);
        // Tracks what lies below lowHz; subtracting it from smooth leaves the band.
        floor += highPass * (smooth - floor);
        out[i] += b.amplitude * rise(t, attack) * (smooth - floor);
    }
}

}  // namespace

std::vector<std::int16_t> toPcm16(const std::vector<double>& signal, double peak)
{
    double loudest = 0;
    for (double s : signal) loudest = std::max(loudest, std::abs(s));
    // Whole-number target, so rounding cannot exceed the peak: 0.25 gives 8191, not 8191.75
    // rounded up to 8192. Silence keeps scale 0.
    const double scale = loudest > 0 ? std::floor(peak * 32767) / loudest : 0;
    std::vector<std::int16_t> pcm;
    pcm.reserve(signal.size());
    for (double s : signal) pcm.push_back(static_cast<std::int16_t>(std::lround(s * scale)));
    return pcm;
}

std::vector<std::int16_t> render(const SoundDesign& design)
{
    const int rate = design.sampleRate;
    const std::size_t sounding = samplesFor(design.soundingMs, rate);
    std::vector<double> body(sounding, 0.0);
    const double attack = design.attackMs * rate / 1000.0;
    for (const Partial& p : design.partials) addPartial(body, p, attack, rate);
    for (const NoiseBurst& b : design.bursts) addBurst(body, b, attack, rate);

    // The release reaches 0 on the last sounding sample.
    const double release = design.releaseMs * rate / 1000.0;
    for (std::size_t i = 0; i < sounding; ++i) body[i] *= rise(static_cast<double>(sounding - 1 - i), release);
    if (!body.empty()) body.front() = 0;

    // A lengthMs shorter than soundingMs does not cut the fade.
    body.resize(std::max(sounding, samplesFor(design.lengthMs, rate)), 0.0);
    return toPcm16(body, design.peak);
}

}  // namespace tarvika
