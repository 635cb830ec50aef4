// Speech output costs through the real path: the Qt event loop, the speech facade, espeak-ng and
// the program's mix.
//  (a) the process's CPU time while speaktext waits for a long text, through the program's own audio
//      output (the sound server's stream when one answers, else OpenAL's own output; run it with a
//      sound server, or with ALSOFT_DRIVERS=null for OpenAL's real-time null output);
//  (b) how long after stopspeech (from a timer event inside the waiting speaktext, as a key press
//      would) the audio falls silent, on a loopback device rendered at real-time pace;
//  (c) the espeak-ng engine and the system voice (speech-dispatcher) side by side, measured at the
//      sound server: from speaktext to the first audible sample arriving at the monitor of the
//      default PulseAudio sink, and from a key press (stopspeech) to the last audible one. Needs a
//      PulseAudio server, parec, and a speech-dispatcher that plays on it; skipped without them.
// Usage: speech_latency [--short]   (--short: a 10-second text and fewer stops)

#include "host/qt_host.h"
#include "support/period_listener.h"
#include "audio/mix/audio_device.h"
#include "audio/audio_output.h"
#include "audio/mix/paced_renderer.h"
#include "speech/espeak/espeak_engine.h"
#include "speech/speech.h"
#include "speech/speechd/speechd_voice.h"

#include "support/clocks.h"

#include <QApplication>
#include <QTimer>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

using namespace tarvika;
using namespace std::chrono_literals;

namespace {

constexpr int kRate = 48000;
constexpr int kThreshold = bench::PeriodListener::kThreshold;

using Listener = bench::PeriodListener;

using bench::cpuSeconds;
using bench::wallSeconds;
using bench::threadCpu;

long voluntarySwitches()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

double cpuShare = 0;

std::string longText(int sentences)
{
    // Windows-1250: "Hodíte kockami a padne šestka, potom päťka a nakoniec dvojka. "
    const std::string sentence = "Hod\xEDte kockami a padne \x9A" "estka, potom p\xE4\x9Dka a nakoniec dvojka. ";
    std::string text;
    for (int i = 0; i < sentences; ++i) text += sentence;
    return text;
}

using Clock = std::chrono::steady_clock;

// Reads the default sink's monitor through parec in 1 ms chunks and notes when loud chunks arrive.
class MonitorListener {
public:
    MonitorListener()
    {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const char* args[] = {"parec", "--raw", "--format=s16le", "--channels=1", "--rate=48000",
                              "--latency-msec=2", "-d", "@DEFAULT_MONITOR@", nullptr};
        const int failed = posix_spawnp(&pid_, "parec", &actions, nullptr, const_cast<char* const*>(args), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (failed) {
            ::close(fds[0]);
            pid_ = 0;
            return;
        }
        pipe_ = ::fdopen(fds[0], "r");
        reader_ = std::thread([this] { read(); });
    }
    ~MonitorListener()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable()) reader_.join();
        if (pipe_) std::fclose(pipe_);
    }
    bool running()
    {
        // Something must arrive (silence too) within a second.
        const auto deadline = Clock::now() + 1s;
        while (Clock::now() < deadline) {
            {
                std::lock_guard lock(mutex_);
                if (chunks_ > 0) return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    // Arrival of the first loud chunk after `from`, if one arrived.
    std::optional<Clock::time_point> firstLoudAfter(Clock::time_point from)
    {
        std::lock_guard lock(mutex_);
        for (const auto& t : loud_)
            if (t > from) return t;
        return std::nullopt;
    }
    std::optional<Clock::time_point> lastLoud()
    {
        std::lock_guard lock(mutex_);
        if (loud_.empty()) return std::nullopt;
        return loud_.back();
    }

private:
    void read()
    {
        std::int16_t chunk[48];
        while (std::fread(chunk, sizeof chunk, 1, pipe_) == 1) {
            const auto now = Clock::now();
            bool loud = false;
            for (std::int16_t sample : chunk) loud = loud || std::abs(int(sample)) > kThreshold;
            std::lock_guard lock(mutex_);
            ++chunks_;
            if (loud) loud_.push_back(now);
        }
    }

    pid_t pid_ = 0;
    FILE* pipe_ = nullptr;
    std::thread reader_;
    std::mutex mutex_;
    long chunks_ = 0;
    std::vector<Clock::time_point> loud_;
};

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Handle events for `duration`.
void pump(Host& host, Clock::duration duration)
{
    const auto until = Clock::now() + duration;
    while (Clock::now() < until) host.waitForEventsFor(5);
}

}  // namespace

// The facade over one engine, as the application wires it.
struct SpeechPath {
    SpeechPath(Host& host, AudioDevice* device) : engine(host, device), speech(state, host, binding)
    {
        state.voiceallowed = true;
        binding.setup(&engine);
        binding.selectvoice();
    }
    SpeechState state;
    EngineBinding binding{state};
    EspeakEngine engine;
    Speech speech;
};

// (c) One engine's trials: speaktext's first audible sample, and silence after a key press.
struct Trials {
    std::vector<double> first, silence;
};

Trials measure(Host& host, Speech& speech, SpeechState& state, MonitorListener& monitor, int trials)
{
    Trials result;
    for (int i = 0; i < trials; ++i) {
        pump(host, 400ms);  // silence before
        bool started = false;
        Clock::time_point t0, stopAt;
        // A key press once the speech has been audible for 300 ms.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!started) {
                if (auto first = monitor.firstLoudAfter(t0)) {
                    started = true;
                    result.first.push_back(ms(*first - t0));
                    QTimer::singleShot(300, [&] {
                        stopAt = Clock::now();
                        speech.stopspeech();
                    });
                }
            }
        });
        poll.start(1);
        t0 = Clock::now();
        speech.speaktext(longText(2));
        poll.stop();
        pump(host, 700ms);  // what still sounds after the stop arrives meanwhile
        if (started && stopAt != Clock::time_point{}) {
            const auto last = monitor.lastLoud();
            result.silence.push_back(last && *last > stopAt ? ms(*last - stopAt) : 0.0);
        }
        state.engineSpeaking = state.systemVoiceSpeaking = false;
    }
    return result;
}

void sideBySide(QtHost& host, int trials)
{
    MonitorListener monitor;
    if (!monitor.running()) {
        std::printf("(c) skipped: no PulseAudio monitor to listen on (parec)\n");
        return;
    }
    std::unique_ptr<AudioDevice> device;
    try {
        device = openAudioOutput();
    } catch (const std::exception& error) {
        std::printf("(c) skipped: %s\n", error.what());
        return;
    }
    auto summary = [](std::vector<double> v) {
        if (v.empty()) return std::string("no data");
        std::sort(v.begin(), v.end());
        char text[96];
        std::snprintf(text, sizeof text, "min %.1f / median %.1f / max %.1f ms", v.front(), v[v.size() / 2], v.back());
        return std::string(text);
    };
    const double period = 1000.0 * AudioDevice::kPeriodFrames / kMixRate;

    SpeechPath engine(host, device.get());
    const Trials e = measure(host, engine.speech, engine.state, monitor, trials);
    std::printf("(c) at the sound server, %d trials each\n", trials);
    std::printf("    espeak-ng engine: speaktext to first sample %s (goal <= 10 ms); key to silence %s (goal <= %.1f ms)\n",
                summary(e.first).c_str(), summary(e.silence).c_str(), period + 5);

    std::unique_ptr<SpeechdVoice> voice;
    try {
        voice = std::make_unique<SpeechdVoice>(host, ::geteuid() != 0);
    } catch (const std::exception& error) {
        std::printf("    system voice: skipped (%s)\n", error.what());
        return;
    }
    SpeechState state;
    state.useSystemVoice = true;
    EngineBinding none(state);
    Speech speech(state, host, none);
    speech.connectSystemVoice(voice.get());
    const Trials v = measure(host, speech, state, monitor, trials);
    std::printf("    system voice:     speaktext to first sample %s; key to silence %s\n", summary(v.first).c_str(),
                summary(v.silence).c_str());
    auto median = [](std::vector<double> x) { std::sort(x.begin(), x.end()); return x.empty() ? 0.0 : x[x.size() / 2]; };
    std::printf("    system voice against the engine's goals: first sample %+.1f ms, silence %+.1f ms (medians)\n",
                median(v.first) - 10, median(v.silence) - (period + 5));
    speech.connectSystemVoice(nullptr);
}

int main(int argc, char** argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--short") == 0;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int sentences = quick ? 3 : 16;
    const int stops = quick ? 5 : 20;

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtHost host;

    // (a) CPU while speaktext waits, on the default device.
    {
        std::unique_ptr<AudioDevice> device;
        try {
            device = openAudioOutput();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s (start a sound server or set ALSOFT_DRIVERS=null)\n", error.what());
            return 1;
        }
        SpeechPath path(host, device.get());
        if (!path.engine.available()) {
            std::fprintf(stderr, "espeak-ng is not available\n");
            return 1;
        }
        pthread_setname_np(pthread_self(), "bench-main");
        path.speech.speaktext("a");  // warm up: voice data loaded, threads started
        const double cpuBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double mainBefore = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double wallBefore = wallSeconds();
        const long switchesBefore = voluntarySwitches();
        const auto threadsBefore = threadCpu();
        path.speech.speaktext(longText(sentences));
        const double wall = wallSeconds() - wallBefore;
        const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
        const double mainThread = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mainBefore;
        std::printf("(a) speaktext of %.1f s of speech: process CPU %.3f s = %.2f %% of a core (goal < 1 %%); "
                    "the waiting main thread %.3f %%; %.0f voluntary switches/s\n",
                    wall, cpu, 100 * cpu / wall, 100 * mainThread / wall,
                    double(voluntarySwitches() - switchesBefore) / wall);
        std::printf("    by thread (10 ms ticks):");
        for (const auto& [name, seconds] : threadCpu())
            std::printf(" %s %.2f %%", name.c_str(),
                        100 * (seconds - (threadsBefore.count(name) ? threadsBefore.at(name) : 0)) / wall);
        std::printf("\n");
        cpuShare = cpu / wall;
    }

    // (b) stopspeech to silence, on a loopback device rendered at real-time pace.
    std::vector<double> latencies;
    double goal = 0;
    {
    auto device = AudioDevice::openLoopback();
    SpeechPath path(host, device.get());
    Listener listener;
    PacedRenderer renderer(*device, [&](std::span<const std::int16_t> period, std::int64_t first) {
        listener.onPeriod(period, first);
    });
    const int period = device->periodFrames();
    std::printf("mixer period: %d frames = %.2f ms at %d Hz\n", period, 1000.0 * period / kRate, kRate);

    std::mt19937 random(42);
    std::vector<double> callMs, returnMs;
    for (int i = 0; i < stops; ++i) {
        std::int64_t stopAt = 0;
        std::chrono::steady_clock::time_point t0, t1;
        QTimer::singleShot(std::chrono::milliseconds(300 + random() % 500), [&] {
            listener.waitForLoudPeriod();
            stopAt = renderer.framesRendered();
            t0 = std::chrono::steady_clock::now();
            path.speech.stopspeech();
            t1 = std::chrono::steady_clock::now();
        });
        path.speech.speaktext(longText(2));
        const auto t2 = std::chrono::steady_clock::now();
        listener.waitUntilRendered(renderer.framesRendered() + kRate / 4);

        latencies.push_back(std::max<double>(0, double(listener.lastSounding() - stopAt)) * 1000.0 / kRate);
        callMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        returnMs.push_back(std::chrono::duration<double, std::milli>(t2 - t0).count());
    }
    auto summary = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        char text[96];
        std::snprintf(text, sizeof text, "min %.2f / median %.2f / max %.2f ms", v.front(), v[v.size() / 2], v.back());
        return std::string(text);
    };
    goal = 1000.0 * period / kRate + 5;
    std::printf("(b) %d stops: stopspeech to the last sounding sample: %s (goal <= %.2f ms)\n", stops,
                summary(latencies).c_str(), goal);
    std::printf("    stopspeech() call: %s; stopspeech to speaktext returning: %s\n", summary(callMs).c_str(),
                summary(returnMs).c_str());
    }
    // The engine of (b) is gone: espeak-ng serves one engine at a time.
    sideBySide(host, quick ? 3 : 10);

    const bool cpuMet = cpuShare < 0.01;
    const bool stopMet = *std::max_element(latencies.begin(), latencies.end()) <= goal;
    std::printf("goal (a) %s, goal (b) %s\n", cpuMet ? "met" : "NOT met", stopMet ? "met" : "NOT met");
    return cpuMet && stopMet ? 0 : 2;
}
