// Soak of the sound server output: speech (espeak-ng) and the draw sound (8 runs of 13 tones of
// 15 ms, set 3, 200..1400 Hz) in turn for some minutes, through the program's own low-latency stream
// into a private PulseAudio null sink that the benchmark starts and stops by its process id.
// Counts the stream's underflows while something sounds, and the process's CPU.
// Goals: no underflow while sounding; at most 1 % of a core while speaking.
// Usage: audio_soak [--minutes N] [--load P]   (default 10 minutes; P busy processes beside it)

#include "app/qt_tone_timer.h"
#include "host/qt_host.h"
#include "sound/device_sounds.h"
#include "audio/mix/audio_device.h"
#include "sound/output/mix_sound_port.h"
#include "audio/pulse/pulse_output.h"
#include "audio/rtkit/audio_priority.h"
#include "sound/wave_list.h"
#include "soundbank/default_bank.h"
#include "speech/espeak/espeak_engine.h"
#include "support/private_pulse.h"

#include "support/clocks.h"
#include "support/device_sounds_rig.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarvika;

namespace {

using bench::cpuSeconds;
using bench::wallSeconds;

// Windows-1250: Slovak sentences, a few seconds of speech.
const char* const kTexts[] = {
    "Toto je dlh\xFD text, ktor\xFD bude hovoren\xFD a\xBE do konca, bez preru\x9A" "enia.",
    "Hra sa za\xE8\xEDna. Stla\xE8 kl\xE1vesu a vyber si \xFArove\xF2.",
    "Hotovo. S\xFA" "bor bol ulo\xBE" "en\xFD.",
};

class SpeechDone final : public TtsNotifySink {
public:
    void AudioStart() override { speaking = true; }
    void AudioStop() override { speaking = false; }
    bool speaking = false;
};

struct Tally {
    double cpu = 0, wall = 0;
    std::uint64_t underflows = 0;
    int rounds = 0;
    void add(double c, double w, std::uint64_t u)
    {
        cpu += c;
        wall += w;
        underflows += u;
        ++rounds;
    }
    double share() const { return wall > 0 ? 100 * cpu / wall : 0; }
};

// Processes that keep a core busy each (ordinary priority) until this object goes.
class BusyProcesses {
public:
    explicit BusyProcesses(int count)
    {
        for (int i = 0; i < count; ++i) {
            const pid_t child = fork();
            if (child == 0) {
                for (;;) asm volatile("" ::: "memory");
            }
            if (child > 0) children_.push_back(child);
        }
        if (count > 0) std::printf("load: %d busy processes\n", count);
    }
    ~BusyProcesses()
    {
        for (pid_t child : children_) kill(child, SIGKILL);
        for (pid_t child : children_) waitpid(child, nullptr, 0);
    }

private:
    std::vector<pid_t> children_;
};

}  // namespace

int main(int argc, char** argv)
{
    double minutes = 10;
    int load = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--minutes") == 0) minutes = std::max(0.1, std::atof(argv[i + 1]));
        if (std::strcmp(argv[i], "--load") == 0) load = std::clamp(std::atoi(argv[i + 1]), 0, 64);
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const BusyProcesses busy(load);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::PrivatePulse server;  // before anything reads HOME or the runtime folder
    QApplication app(argc, argv);
    QtHost host;

    EspeakEngine::prepareOutput();  // as the program does, before its stream
    auto device = PulseOutput::open();
    AudioDevice::Output& output = *device->output();
    RealtimeKit kit;  // as the program does
    const AudioPriority priority = raiseAudioPriority(*device, kit);
    std::printf("the stream's thread runs %s\n", priority == AudioPriority::Realtime ? "in the real-time round"
                                                  : priority == AudioPriority::High ? "at a raised priority"
                                                                                    : "at ordinary priority");
    EspeakEngine engine(host, device.get());
    if (!engine.available()) {
        std::fprintf(stderr, "espeak-ng is not available\n");
        return 1;
    }
    SpeechDone done;
    engine.registerSink(&done);
    bench::DeviceSoundsRig rig(*device, host);
    WaveList& waves = rig.waves;
    SoundState& soundState = rig.state;
    soundState.tarvikasounds = true;
    DeviceSounds& sounds = rig.sounds;

    Tally speech, draw;
    const std::uint64_t underflowsAtStart = output.underflows();
    const double cpuAtStart = cpuSeconds(), start = wallSeconds();
    double lastReport = start;
    for (int round = 0; wallSeconds() - start < minutes * 60; ++round) {
        double c = cpuSeconds(), w = wallSeconds();
        std::uint64_t u = output.underflows();
        done.speaking = true;
        engine.textData(kTexts[round % 3]);
        waitWhile(host, done.speaking);
        speech.add(cpuSeconds() - c, wallSeconds() - w, output.underflows() - u);

        c = cpuSeconds(), w = wallSeconds(), u = output.underflows();
        for (int run = 0; run < 8; ++run)
            for (int hz = 200; hz <= 1400; hz += 100) sounds.basicsound({double(hz)}, 15, 3);
        draw.add(cpuSeconds() - c, wallSeconds() - w, output.underflows() - u);

        if (wallSeconds() - lastReport >= 30) {
            lastReport = wallSeconds();
            std::printf("%5.0f s: underflows while speaking %lu, while drawing %lu\n", lastReport - start,
                        (unsigned long)speech.underflows, (unsigned long)draw.underflows);
        }
    }
    const double wall = wallSeconds() - start, cpu = cpuSeconds() - cpuAtStart;
    waves.clear();

    std::printf("\n%.1f min, %d rounds of speech and the draw sound, the program's own stream into a null sink\n",
                wall / 60, speech.rounds);
    std::printf("  underflows while speaking   %lu   goal 0\n", (unsigned long)speech.underflows);
    std::printf("  underflows while drawing    %lu   goal 0\n", (unsigned long)draw.underflows);
    std::printf("  underflows in all           %lu\n", (unsigned long)(output.underflows() - underflowsAtStart));
    std::printf("  stream set going again      %lu\n",
                (unsigned long)dynamic_cast<PulseOutput&>(output).recoveries());
    std::printf("  CPU while speaking          %.2f %% of a core   goal <= 1 %%\n", speech.share());
    std::printf("  CPU while drawing           %.2f %% of a core\n", draw.share());
    std::printf("  CPU in all                  %.2f %% of a core\n", 100 * cpu / wall);
    return speech.underflows + draw.underflows == 0 ? 0 : 2;
}
