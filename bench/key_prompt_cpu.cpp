// CPU used by the whole process while the built-in game waits at a key prompt, with the device
// sounds on (a click every 70 ms) and off, through the program's own audio output (the sound
// server's stream when one answers, else OpenAL's output) and the espeak-ng engine.
// Goal: under 1 % of a core in both cases.
// Usage: key_prompt_cpu [seconds]   (default 30)

#include "app/qt_tone_timer.h"
#include "host/qt_host.h"
#include "input/data_entry_dialog.h"
#include "program/runtime_machine.h"
#include "runtime/runtime.h"
#include "sound/device_sounds.h"
#include "audio/mix/audio_device.h"
#include "sound/output/audio_output.h"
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

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtHost host;

    std::unique_ptr<AudioDevice> device;
    try {
        EspeakEngine::prepareLibrary();  // as the program does, before its stream
        device = openAudioOutput();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf("output: %s\n", device->output() ? "the sound server's stream" : "OpenAL's own output");

    SpeechState speechState;
    speechState.voiceallowed = true;
    EngineBinding binding{speechState};
    EspeakEngine engine(host, device.get());
    binding.setup(engine.available() ? &engine : nullptr);
    if (engine.available()) binding.selectvoice();
    Speech speech(speechState, host, binding);

    bench::DeviceSoundsRig rig(*device, host);
    WaveList& waves = rig.waves;
    SoundState& soundState = rig.state;
    DeviceSounds& sounds = rig.sounds;
    RuntimeState runtimeState;
    Runtime runtime(runtimeState, soundState, speech, host);
    NoDialog dialog;
    const int languagebase = 3000;

    bool allMet = true;
    for (const bool soundsOn : {true, false}) {
        soundState.tarvikasounds = soundsOn;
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
        runBuiltInProgram(runtime, runtimeState, sounds, dialog, host, languagebase);
        const bool met = share < 0.01;
        allMet = allMet && met;
        std::printf("device sounds %s: %d s at the key prompt, process CPU %.2f %% of a core (goal < 1 %%) %s\n",
                    soundsOn ? "on " : "off", seconds, 100 * share, met ? "met" : "NOT met");
    }
    waves.clear();
    return allMet ? 0 : 2;
}
