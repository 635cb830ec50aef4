// The pace of the game's tone sequences and of the key prompt's click, played through the real tone
// path (the Qt event loop, the device sounds, the mix on the audio clock)
//  - on a loopback device rendered at real-time pace (the mixer's own figures),
//  - at a private PulseAudio null sink's monitor through the program's own stream,
// each counted in frames of the recorded audio against its nominal length.
// Usage: sound_timing [clicks]   (default 40)

#include "audio/mix/audio_device.h"
#include "audio/mix/paced_renderer.h"
#include "audio/pulse/pulse_output.h"
#include "host/qt_host.h"
#include "monitor_recorder.h"
#include "support/device_sounds_rig.h"
#include "support/key_prompt_game.h"
#include "support/private_pulse.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace tarvika;
using namespace std::chrono_literals;

namespace {

constexpr int kLoud = 300;  // above the fades' tails: where a tone is clearly heard
// Each phase starts after this much silence; its recording starts half of it before the first call,
// so that a late time stamp of the sink's monitor cannot cut off its beginning.
constexpr auto kPause = 300ms;

struct Sequence {
    const char* name;
    std::vector<double> tones;  // each played alone
    int durationMs;
    int set;
};

// The recorded frames from a moment on (left channel).
using Frames = std::function<std::vector<std::int16_t>(double fromMs)>;

std::pair<std::ptrdiff_t, std::ptrdiff_t> audibleSpan(const std::vector<std::int16_t>& left)
{
    std::ptrdiff_t first = -1, last = -1;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (std::abs(left[i]) > kLoud) {
            if (first < 0) first = std::ptrdiff_t(i);
            last = std::ptrdiff_t(i);
        }
    return {first, last};
}

// Where each click begins: loud after at least 30 ms below the threshold.
std::vector<std::ptrdiff_t> onsets(const std::vector<std::int16_t>& left)
{
    std::vector<std::ptrdiff_t> found;
    std::ptrdiff_t quietSince = -kMixRate;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (std::abs(left[i]) <= 64) continue;
        if (std::ptrdiff_t(i) - quietSince > framesForMs(30)) found.push_back(std::ptrdiff_t(i));
        quietSince = std::ptrdiff_t(i);
    }
    return found;
}

bool measure(const char* path, AudioDevice& device, const std::function<double()>& nowMs, const Frames& frames,
             QtHost& host, int clicks)
{
    std::printf("\n%s\n", path);
    bench::DeviceSoundsRig rig(device, host);
    // A fresh null sink has rendered ahead while nothing played: a new stream is played only once
    // real time has caught up with it, about two seconds later.
    rig.sounds.playclick(9);
    std::this_thread::sleep_for(2500ms);
    const double recordFrom = std::chrono::duration<double, std::milli>(kPause).count() / 2;

    Sequence draw{"draw sound (8 x 13 tones x 15 ms)", {}, 15, 3};
    for (int run = 0; run < 8; ++run)
        for (int f = 200; f <= 1400; f += 100) draw.tones.push_back(f);
    Sequence sweep{"closing sweep (70 tones x 25 ms)", {}, 25, 3};
    for (int f = 3500; f >= 50; f -= 50) sweep.tones.push_back(f);

    bool met = true;
    for (const Sequence& sequence : {draw, sweep}) {
        std::this_thread::sleep_for(kPause);
        const double start = nowMs();
        for (double tone : sequence.tones) rig.sounds.basicsound({tone}, sequence.durationMs, sequence.set);
        std::this_thread::sleep_for(kPause);
        const double nominal = static_cast<double>(sequence.tones.size()) * sequence.durationMs;
        const auto [first, last] = audibleSpan(frames(start - recordFrom));
        const double audible = first < 0 ? 0 : double(last - first + 1) * 1000.0 / kMixRate;
        const double error = 100.0 * (audible - nominal) / nominal;
        const bool ok = std::fabs(error) <= 0.5;
        met = met && ok;
        std::printf("  %-36s nominal %6.0f ms, audible %7.1f ms (%+.2f %%)   goal within 0.5 %%: %s\n", sequence.name,
                    nominal, audible, error, ok ? "met" : "NOT met");
    }

    std::this_thread::sleep_for(kPause);
    const double start = nowMs();
    for (int i = 0; i < clicks; ++i) rig.sounds.playclick(9);
    std::this_thread::sleep_for(kPause);
    const auto at = onsets(frames(start - recordFrom));
    std::vector<double> gaps;
    for (std::size_t i = 1; i < at.size(); ++i) gaps.push_back(double(at[i] - at[i - 1]) * 1000.0 / kMixRate);
    std::sort(gaps.begin(), gaps.end());
    const bool ok = at.size() == std::size_t(clicks) && std::fabs(gaps[gaps.size() / 2] - 70) <= 0.5;
    met = met && ok;
    if (gaps.empty())
        std::printf("  key prompt click: nothing heard   goal every 70 ms: NOT met\n");
    else
        std::printf("  key prompt click (%zu of %d heard, played with wait): every %.2f ms median (%.2f to %.2f)"
                    "   goal 70 ms: %s\n",
                    at.size(), clicks, gaps[gaps.size() / 2], gaps.front(), gaps.back(), ok ? "met" : "NOT met");

    // The game's own key prompt, as the user meets it: the click, then the key fetch, again and again.
    {
        bench::KeyPromptGame game(device, host);
        double from = 0, to = 0;
        game.play(
            std::chrono::seconds(std::max(2, clicks * 70 / 1000)), [&] { from = nowMs(); }, [&] { to = nowMs(); });
        auto left = frames(from);
        left.resize(std::min(left.size(), std::size_t(framesForMs(std::int64_t(to - from)))));
        const auto heard = onsets(left);
        std::vector<double> gameGaps;
        for (std::size_t i = 1; i < heard.size(); ++i)
            gameGaps.push_back(double(heard[i] - heard[i - 1]) * 1000.0 / kMixRate);
        std::sort(gameGaps.begin(), gameGaps.end());
        const bool gameOk = gameGaps.size() > 10 && std::fabs(gameGaps[gameGaps.size() / 2] - 70) <= 0.5;
        met = met && gameOk;
        if (gameGaps.empty())
            std::printf("  the game's key prompt: nothing heard   goal every 70 ms: NOT met\n");
        else
            std::printf("  the game's key prompt (%zu clicks): every %.2f ms median (%.2f to %.2f)   goal 70 ms: %s\n",
                        heard.size(), gameGaps[gameGaps.size() / 2], gameGaps.front(), gameGaps.back(),
                        gameOk ? "met" : "NOT met");
    }
    rig.waves.clear();
    return met;
}

}  // namespace

int main(int argc, char* argv[])
{
    const int clicks = argc > 1 ? std::max(3, std::atoi(argv[1])) : 40;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::PrivatePulse server;  // before anything reads HOME or the runtime folder
    QApplication app(argc, argv);
    QtHost host;

    bool met = true;
    {
        auto device = AudioDevice::openLoopback();
        std::mutex mutex;
        std::vector<std::int16_t> left;
        PacedRenderer renderer(*device, [&](std::span<const std::int16_t> period, std::int64_t) {
            std::lock_guard lock(mutex);
            for (std::size_t i = 0; i < period.size(); i += 2) left.push_back(period[i]);
        });
        const auto nowMs = [&] { return double(renderer.framesRendered()) * 1000.0 / kMixRate; };
        const auto frames = [&](double fromMs) {
            std::lock_guard lock(mutex);
            const auto from = std::min(left.size(), std::size_t(std::max(0.0, fromMs) * kMixRate / 1000));
            return std::vector<std::int16_t>(left.begin() + std::ptrdiff_t(from), left.end());
        };
        met = measure("loopback device rendered at real-time pace (the mixer's own figures)", *device, nowMs,
                      frames, host, clicks) && met;
    }
    {
        bench::MonitorRecorder monitor(server.monitor());
        auto device = PulseOutput::open();
        met = measure("null sink monitor, the program's own stream", *device, &bench::MonitorRecorder::nowMs,
                      [&](double fromMs) { return monitor.framesAfter(fromMs); }, host, clicks) && met;
    }
    std::printf("\ngoals: %s\n", met ? "met" : "NOT met");
    return met ? 0 : 2;
}
