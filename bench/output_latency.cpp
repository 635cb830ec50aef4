// What the user hears, and when: tone onset, tone stop to silence, speech onset and a key's audio
// reset to silence, measured against the moment of the call
//  - on the loopback device rendered at real-time pace (what the mixer computes),
//  - at a PulseAudio null sink's monitor through the program's own low-latency stream,
//  - at the same monitor through OpenAL Soft's own PulseAudio backend (the output used before),
// on a private sound server that the benchmark starts and stops by its process id.
// Usage: output_latency [trials]   (default 20)

#include "host/qt_host.h"
#include "audio/mix/audio_device.h"
#include "audio/openal/openal_output.h"
#include "audio/mix/paced_renderer.h"
#include "sound/output/mix_sound_port.h"
#include "audio/pulse/pulse_output.h"
#include "sound/wave_list.h"
#include "soundbank/default_bank.h"
#include "speech/espeak/espeak_engine.h"
#include "monitor_recorder.h"
#include "support/private_pulse.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tarvika;
using namespace std::chrono_literals;

namespace {

constexpr int kRate = 48000;
// Windows-1250: a long Slovak sentence.
const std::string kText = "Toto je dlh\xFD text, ktor\xFD bude preru\x9A" "en\xFD sk\xF4r, ne\xBE dozn\xED.";

// Where a path's audio is observed: a time line in milliseconds and the loud frames on it.
class Timeline {
public:
    virtual ~Timeline() = default;
    virtual double nowMs() = 0;
    virtual double firstLoudAfter(double ms) = 0;
    virtual double lastLoudAfter(double ms) = 0;
};

// The loopback device's own time: frames rendered.
class LoopbackTimeline final : public Timeline {
public:
    explicit LoopbackTimeline(AudioDevice& device)
        : renderer_(device, [this](std::span<const std::int16_t> period, std::int64_t) {
              std::lock_guard lock(mutex_);
              for (std::size_t i = 0; i < period.size(); i += 2) left_.push_back(period[i]);
          })
    {
    }
    double nowMs() override { return double(renderer_.framesRendered()) * 1000.0 / kRate; }
    double firstLoudAfter(double ms) override
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = std::size_t(ms * kRate / 1000); i < left_.size(); ++i)
            if (std::abs(left_[i]) > bench::MonitorRecorder::kLoud) return double(i) * 1000.0 / kRate;
        return -1;
    }
    double lastLoudAfter(double ms) override
    {
        std::lock_guard lock(mutex_);
        const std::size_t from = std::size_t(ms * kRate / 1000);
        for (std::size_t i = left_.size(); i-- > from;)
            if (std::abs(left_[i]) > bench::MonitorRecorder::kLoud) return double(i) * 1000.0 / kRate;
        return -1;
    }

private:
    std::mutex mutex_;
    std::vector<std::int16_t> left_;
    PacedRenderer renderer_;
};

class MonitorTimeline final : public Timeline {
public:
    explicit MonitorTimeline(const std::string& monitor) : recorder_(monitor) {}
    double nowMs() override { return bench::MonitorRecorder::nowMs(); }
    double firstLoudAfter(double ms) override { return recorder_.firstLoudAfter(ms); }
    double lastLoudAfter(double ms) override { return recorder_.lastLoudAfter(ms); }

private:
    bench::MonitorRecorder recorder_;
};

struct Figures {
    std::vector<double> toneOnset, toneOnsetIdle, toneStop, toneKeyStop, speechOnset, keyToSilence;
    unsigned long underflows = 0;
};

// Waits in steps until `found` gives a time, at most `limit`; returns it or -1.
double poll(const std::function<double()>& found, std::chrono::milliseconds limit = 1000ms)
{
    for (auto waited = 0ms; waited < limit; waited += 2ms) {
        const double at = found();
        if (at >= 0) return at;
        std::this_thread::sleep_for(2ms);
    }
    return -1;
}

Figures measure(AudioDevice& device, Timeline& timeline, QtHost& host, int trials)
{
    Figures f;
    MixSoundPort port(device);
    WaveList waves;
    waves.load(defaultSoundBank(), &port);
    EspeakEngine engine(host, &device);
    WaveListItem& tone = waves.find("snd13");
    tone.setLooped(true);
    tone.setFrequency(440 * 64);
    tone.setVolume(0);
    std::this_thread::sleep_for(500ms);  // the monitor's first fragments arrive
    const std::uint64_t underflowsBefore = device.output() ? device.output()->underflows() : 0;
    auto phase = [&](const char* name) {
        if (std::getenv("BENCH_DEBUG") && device.output())
            std::printf("  [%s: %lu underflows]\n", name, (unsigned long)device.output()->underflows());
    };

    // `stops`: where the time from the stop to silence goes; a key's stop is heard at once.
    auto toneTrial = [&](std::vector<double>& onsets, std::vector<double>* stops, bool byKey) {
        const double start = timeline.nowMs();
        tone.play(false, host);
        const double on = poll([&] { return timeline.firstLoudAfter(start); });
        if (on >= 0) onsets.push_back(on - start);
        std::this_thread::sleep_for(60ms);
        const double cut = timeline.nowMs();
        tone.stop();
        if (byKey) waves.silenceNow();
        std::this_thread::sleep_for(120ms);
        const double off = timeline.lastLoudAfter(cut);
        if (stops && on >= 0) stops->push_back(std::max(0.0, off - cut));
        std::this_thread::sleep_for(80ms);
    };
    for (int i = 0; i < trials; ++i) toneTrial(f.toneOnset, &f.toneStop, false);
    for (int i = 0; i < trials; ++i) toneTrial(f.toneOnset, &f.toneKeyStop, true);
    phase("tones");
    for (int i = 0; i < std::max(3, trials / 4); ++i) {
        std::this_thread::sleep_for(3500ms);  // the output pauses after 3 s of silence
        toneTrial(f.toneOnsetIdle, nullptr, false);
        phase("after idle");
    }
    for (int i = 0; i < trials; ++i) {
        const double start = timeline.nowMs();
        engine.textData(kText);
        const double on = poll([&] { return timeline.firstLoudAfter(start); });
        if (on < 0) continue;
        f.speechOnset.push_back(on - start);
        std::this_thread::sleep_for(300ms);
        const double key = timeline.nowMs();
        engine.audioReset();
        std::this_thread::sleep_for(150ms);
        f.keyToSilence.push_back(std::max(0.0, timeline.lastLoudAfter(key) - key));
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(100ms);
        phase("speech");
    }
    if (device.output()) f.underflows = device.output()->underflows() - underflowsBefore;
    waves.clear();
    return f;
}

std::string summary(std::vector<double> v)
{
    if (v.empty()) return "no sound";
    std::sort(v.begin(), v.end());
    char text[96];
    std::snprintf(text, sizeof text, "median %5.1f ms (%5.1f-%5.1f, n=%zu)", v[v.size() / 2], v.front(), v.back(),
                  v.size());
    return text;
}

void report(const char* path, const Figures& f, bool withUnderflows)
{
    std::printf("\n%s\n", path);
    std::printf("  tone onset            %s   goal <= 15 ms\n", summary(f.toneOnset).c_str());
    std::printf("  tone onset after idle %s   goal <= 15 ms\n", summary(f.toneOnsetIdle).c_str());
    std::printf("  tone end -> silence   %s   (a tone's natural end: the output's queue)\n",
                summary(f.toneStop).c_str());
    std::printf("  key's tone stop -> silence %s goal <= 15 ms\n", summary(f.toneKeyStop).c_str());
    std::printf("  speech onset          %s   goal <= 20 ms + espeak-ng's leading silence\n",
                summary(f.speechOnset).c_str());
    std::printf("  key (reset) -> silence %s  goal <= 15 ms\n", summary(f.keyToSilence).c_str());
    if (withUnderflows) std::printf("  underflows            %lu\n", f.underflows);
}

}  // namespace

int main(int argc, char* argv[])
{
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::PrivatePulse server;  // before anything reads HOME or the runtime folder
    QApplication app(argc, argv);
    QtHost host;

    {
        auto device = AudioDevice::openLoopback();
        LoopbackTimeline timeline(*device);
        report("loopback device (the mixer's own figures)", measure(*device, timeline, host, trials), false);
    }
    {
        MonitorTimeline timeline(server.monitor());
        auto device = PulseOutput::open();
        report("null sink monitor, the program's own low-latency stream",
               measure(*device, timeline, host, trials), true);
    }
    {
        MonitorTimeline timeline(server.monitor());
        auto device = OpenAlOutput::open();
        report("null sink monitor, OpenAL Soft's own PulseAudio backend (the output before)",
               measure(*device, timeline, host, trials), false);
    }
    std::printf("\nespeak-ng's leading silence is in every speech onset; the loopback figure shows it with "
                "no output latency.\n");
    return 0;
}
