// CPU used by the whole process while the built-in game waits at a key prompt, with the device
// sounds on (a click every 70 ms) and off, and the espeak-ng engine,
//  - through the program's own stream into a private PulseAudio null sink (what the program costs),
//  - on a loopback device rendered at real-time pace (the mix alone, no sound server traffic).
// Goal: at most 1 % of a core in every case.
// Usage: key_prompt_cpu [seconds]   (default 30)

#include "app/qt_tone_timer.h"
#include "host/qt_host.h"
#include "input/data_entry_dialog.h"
#include "program/runtime_machine.h"
#include "runtime/runtime.h"
#include "sound/device_sounds.h"
#include "audio/mix/audio_device.h"
#include "audio/mix/paced_renderer.h"
#include "audio/pulse/pulse_output.h"
#include "support/private_pulse.h"
#include "sound/output/mix_sound_port.h"
#include "sound/wave_list.h"
#include "soundbank/default_bank.h"
#include "speech/espeak/espeak_engine.h"
#include "speech/speech.h"

#include "support/clocks.h"
#include "support/device_sounds_rig.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace tarvika;

namespace {

using bench::cpuSeconds;
using bench::wallSeconds;

// The game never reaches INPUT here: the title's key prompt is where it waits.
class NoDialog final : public DataEntryDialog {
public:
    std::optional<std::string> askLine() override { return std::nullopt; }
};

// The game at its key prompt on `device`, sounds on and off; false when a goal is missed.
bool measure(const char* path, AudioDevice& device, QtHost& host, int seconds)
{
    std::printf("%s\n", path);
    SpeechState speechState;
    speechState.voiceallowed = true;
    EngineBinding binding{speechState};
    EspeakEngine engine(host, &device);
    binding.setup(engine.available() ? &engine : nullptr);
    if (engine.available()) binding.selectvoice();
    Speech speech(speechState, host, binding);

    bench::DeviceSoundsRig rig(device, host);
    RuntimeState runtimeState;
    Runtime runtime(runtimeState, rig.state, speech, host);
    NoDialog dialog;
    const int languagebase = 3000;

    bool allMet = true;
    for (const bool soundsOn : {true, false}) {
        rig.state.tarvikasounds = soundsOn;
        runtimeState.ramimage.clear();
        double cpuStart = 0, wallStart = 0, share = 0;
        // Greeting and title first; then the game sits at the key prompt.
        QTimer::singleShot(std::chrono::seconds(12), [&] {
            cpuStart = cpuSeconds();
            wallStart = wallSeconds();
            QTimer::singleShot(std::chrono::seconds(seconds), [&] {
                share = (cpuSeconds() - cpuStart) / (wallSeconds() - wallStart);
                runtimeState.keybuffer = "e";  // at the title: save and end
            });
        });
        runtime.resetscreen();
        runBuiltInProgram(runtime, runtimeState, rig.sounds, dialog, host, languagebase);
        const bool met = share <= 0.01;
        allMet = allMet && met;
        std::printf("  device sounds %s: %d s at the key prompt, process CPU %.2f %% of a core   goal <= 1 %%: %s\n",
                    soundsOn ? "on " : "off", seconds, 100 * share, met ? "met" : "NOT met");
    }
    rig.waves.clear();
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
    EspeakEngine::prepareLibrary();  // as the program does, before its stream

    bool met = true;
    {
        auto device = PulseOutput::open();
        met = measure("null sink, the program's own stream", *device, host, seconds) && met;
    }
    {
        auto device = AudioDevice::openLoopback();
        PacedRenderer renderer(*device, {});
        met = measure("loopback device rendered at real-time pace (the mix alone)", *device, host, seconds) && met;
    }
    return met ? 0 : 2;
}
