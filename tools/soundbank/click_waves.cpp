#include "soundbank/click_waves.h"

#include "sound/bank/riff_wave.h"
#include "soundbank/synth.h"

namespace tarvika {

namespace {

std::vector<std::uint8_t> wave(const SoundDesign& design) { return writeRiffWave16(render(design), kClickRate); }

}  // namespace

// Partials are written {Hz, amplitude, decay ms[, start ms, glide to Hz]}.

// A clear 880 Hz tone with a trace of overtones.
std::vector<std::uint8_t> beepWave()
{
    return wave({.sampleRate = kClickRate,
                 .lengthMs = 120,
                 .soundingMs = 120,
                 .attackMs = 5,
                 .releaseMs = 30,
                 .peak = 0.30,
                 .partials = {{880, 1.0, 0}, {1760, 0.12, 0}, {2640, 0.05, 0}}});
}

// Tiny and high, so a burst of editing keys stays unobtrusive.
std::vector<std::uint8_t> editClickWave()
{
    return wave({.sampleRate = kClickRate,
                 .lengthMs = 20,
                 .soundingMs = 8,
                 .attackMs = 1,
                 .releaseMs = 2,
                 .peak = 0.30,
                 .partials = {{3500, 1.0, 1.0}, {2100, 0.4, 1.4}},
                 .bursts = {{.amplitude = 0.15, .decayMs = 0.6, .lowHz = 2000, .highHz = 9000, .seed = 2}}});
}

// Heard many times a second while a key is awaited: soft, dry and short; the trailing silence
// sets the pace of the ticking.
std::vector<std::uint8_t> tickClickWave()
{
    return wave({.sampleRate = kClickRate,
                 .lengthMs = 70,
                 .soundingMs = 10,
                 .attackMs = 1,
                 .releaseMs = 3,
                 .peak = 0.30,
                 .partials = {{2600, 1.0, 1.2}, {4100, 0.35, 0.8}, {1350, 0.25, 2.0}},
                 .bursts = {{.amplitude = 0.15, .decayMs = 0.6, .lowHz = 2000, .highHz = 10000, .seed = 9}}});
}

// The modes of a small wooden block: lower and longer than the tick, so the rattle alternates.
std::vector<std::uint8_t> woodClickWave()
{
    return wave({.sampleRate = kClickRate,
                 .lengthMs = 60,
                 .soundingMs = 28,
                 .attackMs = 1,
                 .releaseMs = 5,
                 .peak = 0.40,
                 .partials = {{820, 1.0, 6.0}, {1950, 0.6, 3.0}, {3100, 0.3, 1.5}},
                 .bursts = {{.amplitude = 0.25, .decayMs = 1.0, .lowHz = 500, .highHz = 4000, .seed = 13}}});
}

// A soft thud whose pitch sinks; the overtones keep it audible on small speakers.
std::vector<std::uint8_t> edgeClickWave()
{
    return wave({.sampleRate = kClickRate,
                 .lengthMs = 80,
                 .soundingMs = 75,
                 .attackMs = 2,
                 .releaseMs = 5,
                 .peak = 0.55,
                 .partials = {{180, 1.0, 18, 0, 110}, {360, 0.35, 12, 0, 220}, {540, 0.15, 8, 0, 330}},
                 .bursts = {{.amplitude = 0.3, .decayMs = 3.0, .lowHz = 60, .highHz = 600, .seed = 16}}});
}

// Two bright ticks 40 ms apart, the second higher: "your turn".
std::vector<std::uint8_t> promptClickWave()
{
    return wave({.sampleRate = kClickRate,
                 .lengthMs = 90,
                 .soundingMs = 72,
                 .attackMs = 1,
                 .releaseMs = 5,
                 .peak = 0.45,
                 .partials = {{1800, 1.0, 3.0}, {3600, 0.3, 1.5}, {2700, 1.0, 4.0, 40}, {5400, 0.25, 2.0, 40}}});
}

}  // namespace tarvika
