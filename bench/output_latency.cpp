// What the user hears, and when, through the program's own sound path (the mix on the audio
// clock, the device sounds and the espeak-ng engine), measured against the moment of the call
//  - on a loopback device rendered at real-time pace (the mixer's own figures, no output latency),
//  - at a private PulseAudio null sink's monitor through the program's own low-latency stream,
//  - at the same monitor through OpenAL's own output (the path where no sound server answers;
//    here it goes through OpenAL's PulseAudio backend),
// on a private sound server that the benchmark starts and stops by its process id. Tone lengths
// are counted in frames recorded at the sink; the rest in milliseconds on the steady clock.
// Usage: output_latency [trials]   (default 20)

#include "audio/mix/audio_device.h"
#include "audio/mix/paced_renderer.h"
#include "audio/openal/openal_output.h"
#include "audio/pulse/pulse_output.h"
#include "host/qt_host.h"
#include "monitor_recorder.h"
#include "speech/espeak/espeak_engine.h"
#include "support/device_sounds_rig.h"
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

// Windows-1250: a long Slovak sentence.
const std::string kText = "Toto je dlh\xFD text, ktor\xFD bude preru\x9A" "en\xFD sk\xF4r, ne\xBE dozn\xED.";
constexpr int kLoud = bench::MonitorRecorder::kLoud;

// Where a path's audio is observed: a time line in milliseconds and the frames recorded on it.
class Timeline {
public:
    virtual ~Timeline() = default;
    virtual double nowMs() = 0;
    virtual double firstLoudAfter(double ms) = 0;
    virtual double lastLoudAfter(double ms) = 0;
    // The left channel from `ms` on, one sample per frame.
    virtual std::vector<std::int16_t> framesAfter(double ms) = 0;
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
    double nowMs() override { return double(renderer_.framesRendered()) * 1000.0 / kMixRate; }
    double firstLoudAfter(double ms) override
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = index(ms); i < left_.size(); ++i)
            if (std::abs(left_[i]) > kLoud) return double(i) * 1000.0 / kMixRate;
        return -1;
    }
    double lastLoudAfter(double ms) override
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = left_.size(); i-- > index(ms);)
            if (std::abs(left_[i]) > kLoud) return double(i) * 1000.0 / kMixRate;
        return -1;
    }
    std::vector<std::int16_t> framesAfter(double ms) override
    {
        std::lock_guard lock(mutex_);
        return {left_.begin() + static_cast<std::ptrdiff_t>(std::min(index(ms), left_.size())), left_.end()};
    }

private:
    static std::size_t index(double ms) { return std::size_t(std::max(0.0, ms) * kMixRate / 1000); }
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
    std::vector<std::int16_t> framesAfter(double ms) override { return recorder_.framesAfter(ms); }

private:
    bench::MonitorRecorder recorder_;
};

struct Figures {
    std::vector<double> toneOnset, toneOnsetIdle, toneKeyStop, tone20, tone50, waitReturn, speechOnset, letterOnset,
        keyToSilence;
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

// The length in ms of the sound recorded from `ms` on, first loud frame to last.
double loudLength(Timeline& timeline, double ms)
{
    const auto left = timeline.framesAfter(ms);
    std::ptrdiff_t first = -1, last = -1;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (std::abs(left[i]) > kLoud) {
            if (first < 0) first = std::ptrdiff_t(i);
            last = std::ptrdiff_t(i);
        }
    return first < 0 ? -1 : double(last - first + 1) * 1000.0 / kMixRate;
}

Figures measure(AudioDevice& device, Timeline& timeline, QtHost& host, int trials)
{
    Figures f;
    bench::DeviceSoundsRig rig(device, host);
    EspeakEngine engine(host, &device);
    WaveListItem& tone = rig.waves.find("snd13");
    tone.setLooped(true);
    tone.setFrequency(440 * 64);
    tone.setVolume(0);
    // A fresh null sink has rendered ahead while nothing played: a new stream is played only once
    // real time has caught up with it, about two seconds later.
    rig.sounds.playclick(9);
    std::this_thread::sleep_for(2500ms);
    const std::uint64_t underflowsBefore = device.output() ? device.output()->underflows() : 0;

    auto toneTrial = [&](std::vector<double>& onsets, std::vector<double>* keyStops) {
        const double start = timeline.nowMs();
        tone.play(false, host);
        const double on = poll([&] { return timeline.firstLoudAfter(start); });
        if (on >= 0) onsets.push_back(on - start);
        std::this_thread::sleep_for(60ms);
        const double key = timeline.nowMs();
        tone.stop();
        rig.waves.silenceNow();
        std::this_thread::sleep_for(120ms);
        if (keyStops && on >= 0) keyStops->push_back(std::max(0.0, timeline.lastLoudAfter(key) - key));
        std::this_thread::sleep_for(80ms);
    };
    for (int i = 0; i < trials; ++i) toneTrial(f.toneOnset, &f.toneKeyStop);
    for (int i = 0; i < std::max(3, trials / 4); ++i) {
        std::this_thread::sleep_for(device.idlePause() + 500ms);  // the output rests meanwhile
        toneTrial(f.toneOnsetIdle, nullptr);
    }
    for (int i = 0; i < trials; ++i) {
        for (auto [ms, lengths] : {std::pair{20, &f.tone20}, std::pair{50, &f.tone50}}) {
            const double start = timeline.nowMs();
            rig.sounds.basicsound({1000}, ms, 1);
            std::this_thread::sleep_for(150ms);
            if (const double length = loudLength(timeline, start - 60); length >= 0) lengths->push_back(length);
        }
        // The beep played with wait: its return against its last sample heard.
        const double start = timeline.nowMs();
        rig.sounds.playbeep();
        const double returned = timeline.nowMs();
        std::this_thread::sleep_for(150ms);
        if (const double last = timeline.lastLoudAfter(start); last >= 0) f.waitReturn.push_back(returned - last);
    }
    const auto speechTrial = [&](const std::string& text, std::vector<double>& onsets, bool cut) {
        const double start = timeline.nowMs();
        engine.textData(text);
        const double on = poll([&] { return timeline.firstLoudAfter(start); });
        if (on < 0) return;
        onsets.push_back(on - start);
        std::this_thread::sleep_for(300ms);
        if (cut) {
            const double key = timeline.nowMs();
            engine.audioReset();
            std::this_thread::sleep_for(150ms);
            f.keyToSilence.push_back(std::max(0.0, timeline.lastLoudAfter(key) - key));
        }
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(300ms);
    };
    for (int i = 0; i < trials; ++i) speechTrial(kText, f.speechOnset, true);
    for (int i = 0; i < trials; ++i) speechTrial(std::string(1, "kptcqabm"[i % 8]), f.letterOnset, false);
    if (device.output()) f.underflows = device.output()->underflows() - underflowsBefore;
    rig.waves.clear();
    return f;
}

std::string summary(std::vector<double> v)
{
    if (v.empty()) return "no sound";
    std::sort(v.begin(), v.end());
    char text[96];
    std::snprintf(text, sizeof text, "median %6.1f ms (%6.1f to %6.1f, n=%zu)", v[v.size() / 2], v.front(), v.back(),
                  v.size());
    return text;
}

// Every value within [low, high].
bool within(const std::vector<double>& v, double low, double high)
{
    return !v.empty() && std::all_of(v.begin(), v.end(), [&](double x) { return x >= low && x <= high; });
}

double median(std::vector<double> v)
{
    if (v.empty()) return 1e9;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void report(const char* path, const Figures& f, bool withUnderflows)
{
    auto line = [](const char* what, const std::vector<double>& v, const char* goal, bool met) {
        std::printf("  %-30s %s   goal %s: %s\n", what, summary(v).c_str(), goal, met ? "met" : "NOT met");
    };
    std::printf("\n%s\n", path);
    line("tone onset", f.toneOnset, "median <= 5 ms", median(f.toneOnset) <= 5);
    line("tone onset after a rest", f.toneOnsetIdle, "every <= 15 ms", within(f.toneOnsetIdle, 0, 15));
    line("tone of 20 ms lasts", f.tone20, "every 20 +- 1 ms", within(f.tone20, 19, 21));
    line("tone of 50 ms lasts", f.tone50, "every 50 +- 1 ms", within(f.tone50, 49, 51));
    line("key's tone stop -> silence", f.toneKeyStop, "every <= 10 ms", within(f.toneKeyStop, 0, 10));
    line("beep with wait returns - last", f.waitReturn, "every within 5 ms", within(f.waitReturn, -5, 5));
    line("speech onset (a sentence)", f.speechOnset, "every <= 10 ms", within(f.speechOnset, 0, 10));
    line("speech onset (a letter)", f.letterOnset, "every <= 15 ms", within(f.letterOnset, 0, 15));
    line("key (reset) -> silence", f.keyToSilence, "every <= 10 ms", within(f.keyToSilence, 0, 10));
    if (withUnderflows) std::printf("  underflows                     %lu   goal 0: %s\n", f.underflows, f.underflows ? "NOT met" : "met");
}

}  // namespace

int main(int argc, char* argv[])
{
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::PrivatePulse server;  // before anything reads HOME or the runtime folder
    QApplication app(argc, argv);
    QtHost host;
    EspeakEngine::prepareOutput();  // as the program does, before its stream

    {
        auto device = AudioDevice::openLoopback();
        LoopbackTimeline timeline(*device);
        report("loopback device rendered at real-time pace (the mixer's own figures)",
               measure(*device, timeline, host, trials), false);
    }
    {
        MonitorTimeline timeline(server.monitor());
        auto device = PulseOutput::open();
        report("null sink monitor, the program's own stream", measure(*device, timeline, host, trials), true);
    }
    {
        MonitorTimeline timeline(server.monitor());
        auto device = OpenAlOutput::open();
        report("null sink monitor, OpenAL's own output (where no sound server answers; here through its "
               "PulseAudio backend)",
               measure(*device, timeline, host, std::max(3, trials / 4)), false);
    }
    return 0;
}
