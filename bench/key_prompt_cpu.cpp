// CPU used by the whole process while the built-in game waits at a key prompt, with the device
// sounds on (a click every 70 ms) and off, and the espeak-ng engine,
//  - through the program's own stream into a private PulseAudio null sink (what the program costs),
//  - on a loopback device rendered at real-time pace (the mix alone, no sound server traffic).
// Goal: at most 1 % of a core in every case.
// Usage: key_prompt_cpu [seconds]   (default 30)

#include "audio/mix/audio_device.h"
#include "audio/mix/paced_renderer.h"
#include "audio/pulse/pulse_output.h"
#include "host/qt_host.h"
#include "speech/espeak/espeak_engine.h"

#include "support/clocks.h"
#include "support/key_prompt_game.h"
#include "support/private_pulse.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace tarvika;

namespace {

using bench::cpuSeconds;
using bench::wallSeconds;

// The game at its key prompt on `device`, sounds on and off; false when a goal is missed.
bool measure(const char* path, AudioDevice& device, QtHost& host, int seconds)
{
    std::printf("%s\n", path);
    bench::KeyPromptGame game(device, host);
    bool allMet = true;
    for (const bool soundsOn : {true, false}) {
        game.rig.state.tarvikasounds = soundsOn;
        double cpuStart = 0, wallStart = 0, share = 0;
        std::map<std::string, double> threadsStart, threadsEnd;
        std::map<std::string, long> wakesStart, wakesEnd;
        game.play(
            std::chrono::seconds(seconds),
            [&] {
                cpuStart = cpuSeconds();
                wallStart = wallSeconds();
                threadsStart = bench::threadCpu();
                wakesStart = bench::threadWakeups();
            },
            [&] {
                share = (cpuSeconds() - cpuStart) / (wallSeconds() - wallStart);
                threadsEnd = bench::threadCpu();
                wakesEnd = bench::threadWakeups();
            });
        const bool met = share <= 0.01;
        allMet = allMet && met;
        std::printf("  device sounds %s: %d s at the key prompt, process CPU %.2f %% of a core   goal <= 1 %%: %s\n",
                    soundsOn ? "on " : "off", seconds, 100 * share, met ? "met" : "NOT met");
        std::printf("    by thread (10 ms ticks):");
        for (const auto& [name, end] : threadsEnd)
            std::printf(" %s %.2f %% (%.0f wakeups/s)", name.c_str(),
                        100 * (end - (threadsStart.count(name) ? threadsStart[name] : 0)) / seconds,
                        double(wakesEnd[name] - (wakesStart.count(name) ? wakesStart[name] : 0)) / seconds);
        std::printf("\n");
    }
    return allMet;
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::PrivatePulse server;  // before anything reads HOME or the runtime folder
    QApplication app(argc, argv);
    QtHost host;
    EspeakEngine::prepareOutput();  // as the program does, before its stream

    bool met = true;
    {
        auto device = PulseOutput::open();
        met = measure("null sink, the program's own stream", *device, host, seconds) && met;
    }
    {
        auto device = AudioDevice::openLoopback();
        // In pieces of 20 ms, as the sound server asks for them.
        PacedRenderer renderer(*device, {}, static_cast<int>(framesForMs(20)));
        met = measure("loopback device rendered at real-time pace in 20 ms pieces (the mix alone)", *device, host,
                      seconds) && met;
    }
    return met ? 0 : 2;
}
