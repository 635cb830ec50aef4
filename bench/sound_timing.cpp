// Plays the game's draw sound and closing sweep through the real tone path (Qt event loop, the
// main window's kind of timer, OpenAL) on a loopback device rendered at real-time pace, and reports
// how long they took against their nominal length, by the clock and by the rendered audio.
#include "app/qt_tone_timer.h"
#include "host/qt_host.h"
#include "sound/device_sounds.h"
#include "audio/mix/audio_device.h"
#include "audio/mix/paced_renderer.h"
#include "sound/output/mix_sound_port.h"
#include "soundbank/default_bank.h"

#include "support/device_sounds_rig.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

using namespace tarvika;

namespace {

struct Recording {
    std::mutex mutex;
    std::vector<std::int16_t> left;  // one sample per frame, from frame 0
};

struct Sequence {
    const char* name;
    std::vector<double> tones;  // each played alone
    int durationMs;
    int set;
};

// The first and last audible frame at or after `from`.
std::pair<std::int64_t, std::int64_t> audibleSpan(Recording& recording, std::int64_t from)
{
    std::lock_guard lock(recording.mutex);
    std::int64_t first = -1, last = -1;
    for (std::int64_t i = from; i < static_cast<std::int64_t>(recording.left.size()); ++i) {
        if (std::abs(recording.left[static_cast<std::size_t>(i)]) > 300) {
            if (first < 0) first = i;
            last = i;
        }
    }
    return {first, last};
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    auto device = AudioDevice::openLoopback();
    const double framesPerMs = device->sampleRate() / 1000.0;
    Recording recording;
    PacedRenderer renderer(*device, [&](std::span<const std::int16_t> period, std::int64_t firstFrame) {
        std::lock_guard lock(recording.mutex);
        recording.left.resize(static_cast<std::size_t>(firstFrame));
        for (std::size_t i = 0; i < period.size(); i += 2) recording.left.push_back(period[i]);
    });

    QtHost host;
    bench::DeviceSoundsRig rig(*device, host);
    WaveList& waves = rig.waves;
    DeviceSounds& sounds = rig.sounds;

    Sequence draw{"draw sound (8 x 13 tones x 15 ms)", {}, 15, 3};
    for (int run = 0; run < 8; ++run)
        for (int f = 200; f <= 1400; f += 100) draw.tones.push_back(f);
    Sequence sweep{"closing sweep (70 tones x 25 ms)", {}, 25, 3};
    for (int f = 3500; f >= 50; f -= 50) sweep.tones.push_back(f);

    std::printf("mixer period: %.1f ms\n", device->periodFrames() / framesPerMs);
    bool allWithinGoal = true;
    for (const Sequence& sequence : {draw, sweep}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::int64_t startFrame = renderer.framesRendered();
        const auto start = std::chrono::steady_clock::now();
        for (double tone : sequence.tones) sounds.basicsound({tone}, sequence.durationMs, sequence.set);
        const auto end = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));

        const double nominal = static_cast<double>(sequence.tones.size()) * sequence.durationMs;
        const double wall = std::chrono::duration<double, std::milli>(end - start).count();
        const auto [first, last] = audibleSpan(recording, startFrame);
        const double audible = first < 0 ? 0 : (last - first + 1) / framesPerMs;
        const double wallError = 100.0 * (wall - nominal) / nominal;
        const double audibleError = 100.0 * (audible - nominal) / nominal;
        std::printf("%s\n  nominal %.0f ms | by the clock %.1f ms (%+.2f %%) | audible %.1f ms (%+.2f %%)\n",
                    sequence.name, nominal, wall, wallError, audible, audibleError);
        allWithinGoal = allWithinGoal && std::fabs(wallError) <= 2.0 && std::fabs(audibleError) <= 2.0;
    }
    std::printf("goal (within 2 %%): %s\n", allWithinGoal ? "met" : "MISSED");
    waves.clear();
    return 0;
}
