#pragma once

#include <cstdint>
#include <vector>

namespace tarvika {

// A sine that starts at `startMs`, rises over the sound's attack and then decays exponentially
// (decayMs 0: it holds). With endHz set, the pitch glides there exponentially over the decay time.
struct Partial {
    double hz;
    double amplitude;
    double decayMs;
    double startMs = 0;
    double endHz = 0;
};

// Decaying white noise through a band pass (one-pole high and low pass).
struct NoiseBurst {
    double amplitude;
    double decayMs;
    double lowHz;
    double highHz;
    double startMs = 0;
    std::uint32_t seed = 1;
};

// A short sound: partials and noise, faded in and out, then silence up to its whole length.
struct SoundDesign {
    int sampleRate;
    double lengthMs;
    // The sound has faded out completely here; silence follows.
    double soundingMs;
    // Rise of every partial and burst from its own start.
    double attackMs;
    // Fade that ends at soundingMs.
    double releaseMs;
    // Loudest sample, as a fraction of full scale.
    double peak;
    std::vector<Partial> partials = {};
    std::vector<NoiseBurst> bursts = {};
};

// Renders the sound as 16-bit samples whose loudest one is `peak` of full scale; the first and
// last samples are 0.
std::vector<std::int16_t> render(const SoundDesign& design);

// Scales `signal` so that its loudest sample is `peak` of full scale (never above it) and rounds.
std::vector<std::int16_t> toPcm16(const std::vector<double>& signal, double peak);

}  // namespace tarvika
