// Key echo latency in the data entry dialog: from a key press event entering the dialog to the first
// audible sample of the key's spoken name on the espeak-ng engine, through the real path (the
// dialog's key filter and model, the speech facade, espeak-ng, the program's mixer).
//  (a) rendered through a loopback device at real-time pace;
//  (b) through the program's own output on a private PulseAudio server, recorded at its null sink's
//      monitor with parec (what a listener would hear, the sound server's buffering included).
// The Slovak names of letters that begin with a plosive (b c d g k p q t, and h v z) open with a
// closure that espeak-ng synthesises as silence, which the program trims; the figures are given for
// all letters and for the letters whose names sound at once.
// Usage: input_echo_latency [--short]   (--short: fewer keys)

#include "host/qt_host.h"
#include "input/data_entry/data_entry_model.h"
#include "input/data_entry_window.h"
#include "audio/mix/audio_device.h"
#include "audio/audio_output.h"
#include "speech/espeak/espeak_engine.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

using namespace tarvika;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRate = 48000;
constexpr int kThreshold = 64;  // above the dither of 16-bit silence
constexpr double kGoalMs = 15;
// Letters whose spoken names have no silent onset.
constexpr std::string_view kSoundingAtOnce = "aefijlmnorsuwxy";
const char* const kSink = "echo_bench_null";

// What the program hears, sample by sample (mono), with the time of each sample where known.
class Capture {
public:
    void append(const std::int16_t* samples, std::size_t count, std::size_t stride)
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < count; i += stride) samples_.push_back(samples[i]);
    }
    std::int64_t size() const
    {
        std::lock_guard lock(mutex_);
        return static_cast<std::int64_t>(samples_.size());
    }
    // The first sample at or after `from` that is audible.
    std::optional<std::int64_t> firstLoud(std::int64_t from) const
    {
        std::lock_guard lock(mutex_);
        for (auto i = static_cast<std::size_t>(std::max<std::int64_t>(from, 0)); i < samples_.size(); ++i)
            if (std::abs(int(samples_[i])) > kThreshold) return static_cast<std::int64_t>(i);
        return std::nullopt;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::int16_t> samples_;
};

// Renders a loopback device on its own thread one mixer period at a time, each when it is due.
class RealTimeRenderer {
public:
    RealTimeRenderer(AudioDevice& device, Capture& capture) : device_(device), capture_(capture)
    {
        thread_ = std::thread([this] { run(); });
    }
    ~RealTimeRenderer()
    {
        quit_ = true;
        thread_.join();
    }
    // The frame that a sound card pulling at this pace would be playing at `time`.
    std::int64_t frameAt(Clock::time_point time) const
    {
        return std::int64_t(std::chrono::duration<double>(time - start_).count() * kRate);
    }

private:
    void run()
    {
        const int period = device_.periodFrames();
        std::vector<std::int16_t> stereo(static_cast<std::size_t>(period) * 2);
        std::int64_t frames = 0;
        while (!quit_) {
            std::this_thread::sleep_until(start_ + std::chrono::microseconds(frames * 1'000'000 / kRate));
            device_.render(stereo.data(), period);
            capture_.append(stereo.data(), stereo.size(), 2);
            frames += period;
        }
    }

    AudioDevice& device_;
    Capture& capture_;
    const Clock::time_point start_ = Clock::now();
    std::atomic<bool> quit_{false};
    std::thread thread_;
};

// Each typed character is named by itself: the lookup in a key names file is not what is measured.
// Notes when the name is handed to the speech facade.
class EchoByName final : public CharSpeaker {
public:
    explicit EchoByName(Speech& speech) : speech_(speech) {}
    void speakchar(const std::string& text) override
    {
        if (text.empty()) return;
        handedOver = Clock::now();
        speech_.speakkeyname(text.substr(0, 1));
    }

    Clock::time_point handedOver;

private:
    Speech& speech_;
};

class NoReview final : public ScreenReview {
public:
    void openvirtualscreen() override {}
};

class NoEnd final : public ProgramEnd {
public:
    void saveAndEnd() override {}
};

class NoTimer final : public ToneTimer {
public:
    void setOnTick(std::function<void()>) override {}
    void start(int) override {}
    void stop() override {}
};

// The data entry dialog over the espeak-ng engine on `device`, as the application builds it.
struct EchoPath {
    EchoPath(QtHost& host, AudioDevice& device) : engine(host, &device), speech(speechState, host, binding)
    {
        speechState.voiceallowed = true;
        binding.setup(&engine);
        binding.selectvoice();
    }

    SpeechState speechState;
    EngineBinding binding{speechState};
    EspeakEngine engine;
    Speech speech;
    SoundState soundState;
    WaveList waves;  // no bank: the clicks are silent, the letters have none
    NoTimer timer;
    InputState input;
    int languagebase = 3000;
    NoReview review;
    NoEnd end;
    EchoByName echo{speech};
};

// Handles events for `ms` milliseconds.
void pause(QtHost& host, int ms)
{
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
    for (auto now = Clock::now(); now < until; now = Clock::now())
        host.waitForEventsFor(int(std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count()) + 1);
}

// Types `keys` letters into the dialog while INPUT waits in it; `pressing` is told just before each
// press enters the dialog, `spoken` once the name has been spoken and the sound has had time to
// arrive. The first key warms the engine up and is not reported.
void typeKeys(QtHost& host, EchoPath& path, int keys, const std::function<void()>& pressing,
              const std::function<void(char letter)>& spoken)
{
    DeviceSounds sounds(path.soundState, path.waves, path.timer, host);
    const ScreenReader noReader;
    DataEntryModel model({path.speech, sounds, path.echo, path.review, path.input, path.languagebase, noReader});
    DataEntryWindow dialog(model, path.end);
    std::mt19937 random(7);
    QTimer::singleShot(0, &dialog, [&] {
        for (int i = 0; i <= keys; ++i) {
            pause(host, 200 + int(random() % 300));
            const char letter = char('a' + random() % 26);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (letter - 'a'), Qt::NoModifier, QString(QChar(letter)));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (letter - 'a'), Qt::NoModifier);
            if (i > 0) pressing();
            QCoreApplication::sendEvent(dialog.inputedit, &press);  // returns once the name has been spoken
            QCoreApplication::sendEvent(dialog.inputedit, &release);
            pause(host, 250);
            if (i > 0) spoken(letter);
        }
        dialog.accept();
    });
    dialog.askLine("");
}

// Latencies by the letter typed.
using Figures = std::vector<std::pair<char, double>>;

void printLine(const char* which, std::vector<double> v, bool met)
{
    std::sort(v.begin(), v.end());
    std::printf("    %-24s %2zu keys: ", which, v.size());
    if (!v.empty())
        std::printf("min %.1f / median %.1f / 90th %.1f / max %.1f ms ", v.front(), v[v.size() / 2],
                    v[v.size() * 9 / 10], v.back());
    std::printf("(goal < %.0f ms) %s\n", kGoalMs, met ? "met" : "NOT met");
}

// Prints the figures of one output with the goal; true when every key was heard within it.
bool report(const char* what, const Figures& figures, int silent)
{
    std::vector<double> all, atOnce;
    for (const auto& [letter, ms] : figures) {
        all.push_back(ms);
        if (kSoundingAtOnce.find(letter) != std::string_view::npos) atOnce.push_back(ms);
    }
    const auto within = [](const std::vector<double>& v) {
        return !v.empty() && *std::max_element(v.begin(), v.end()) < kGoalMs;
    };
    std::printf("%s: key press to the first audible sample of its name", what);
    if (silent > 0) std::printf(" (%d never heard)", silent);
    std::printf("\n");
    printLine("all letters:", all, silent == 0 && within(all));
    printLine("names sounding at once:", atOnce, within(atOnce));
    return silent == 0 && within(all);
}

// A child process; its output to `stdoutFd` when that is not -1, its errors nowhere when `quiet`.
pid_t spawn(const std::vector<std::string>& args, int stdoutFd = -1, bool quiet = false)
{
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd != -1) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int runToEnd(const std::vector<std::string>& args)
{
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = spawn(args, null, true);
    ::close(null);
    int status = -1;
    if (pid > 0) waitpid(pid, &status, 0);
    return pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void stop(pid_t pid)
{
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// A PulseAudio server of our own with one null sink, in a folder of its own; stopped by its pid.
class PrivatePulse {
public:
    PrivatePulse()
    {
        char pattern[] = "/tmp/echo_bench_XXXXXX";
        if (!mkdtemp(pattern)) return;
        folder_ = pattern;
        const std::string run = folder_ + "/run", home = folder_ + "/home";
        mkdir(run.c_str(), 0700);
        mkdir(home.c_str(), 0700);
        socket_ = folder_ + "/native";
        // The server and every client of this process (OpenAL's, parec) use this server only.
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
        setenv("ALSOFT_DRIVERS", "pulse", 1);
        pid_ = spawn({"pulseaudio", "-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1",
                      "--system=false", "--load=module-null-sink sink_name=" + std::string(kSink) + " rate=48000",
                      "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket_,
                      "--log-target=file:" + folder_ + "/pulse.log"});
        for (int i = 0; pid_ > 0 && i < 100; ++i) {
            if (runToEnd({"pactl", "info"}) == 0) {
                ready_ = true;
                break;
            }
            std::this_thread::sleep_for(100ms);
        }
    }
    ~PrivatePulse()
    {
        stop(pid_);
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    bool ready() const { return ready_; }

private:
    std::string folder_;
    std::string socket_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// parec at the null sink's monitor. A sample's time is estimated from the earliest-arriving chunk
// (its arrival minus its length), so each time is late by at most the recorder's shortest delay.
class MonitorRecorder {
public:
    MonitorRecorder()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        pid_ = spawn({"parec", "-d", std::string(kSink) + ".monitor", "--raw", "--format=s16le", "--rate=48000",
                      "--channels=1", "--latency-msec=2"},
                     fds[1]);
        ::close(fds[1]);
        fd_ = fds[0];
        thread_ = std::thread([this] { read(); });
    }
    ~MonitorRecorder()
    {
        stop(pid_);
        if (thread_.joinable()) thread_.join();
        if (fd_ != -1) ::close(fd_);
    }
    // Waits until the recording runs.
    bool started()
    {
        for (int i = 0; i < 100 && capture_.size() < kRate / 10; ++i) std::this_thread::sleep_for(50ms);
        return capture_.size() >= kRate / 10;
    }
    // The index of the sample recorded at `time`.
    std::int64_t indexAt(Clock::time_point time) const
    {
        std::lock_guard lock(mutex_);
        return std::int64_t(std::chrono::duration<double>(time - firstSample_).count() * kRate);
    }
    double msAfter(Clock::time_point time, std::int64_t index) const
    {
        std::lock_guard lock(mutex_);
        const Clock::time_point sampleTime = firstSample_ + std::chrono::microseconds(index * 1'000'000 / kRate);
        return std::chrono::duration<double, std::milli>(sampleTime - time).count();
    }
    const Capture& capture() const { return capture_; }

private:
    void read()
    {
        std::vector<std::int16_t> chunk(480);
        std::int64_t total = 0;
        for (;;) {
            const ssize_t got = ::read(fd_, chunk.data(), chunk.size() * sizeof(std::int16_t));
            if (got <= 0) return;
            const Clock::time_point arrival = Clock::now();
            const auto count = static_cast<std::size_t>(got) / sizeof(std::int16_t);
            capture_.append(chunk.data(), count, 1);
            total += static_cast<std::int64_t>(count);
            const Clock::time_point start = arrival - std::chrono::microseconds(total * 1'000'000 / kRate);
            std::lock_guard lock(mutex_);
            if (total == static_cast<std::int64_t>(count) || start < firstSample_) firstSample_ = start;
        }
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    std::thread thread_;
    Capture capture_;
    mutable std::mutex mutex_;
    Clock::time_point firstSample_{};
};

}  // namespace

int main(int argc, char** argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--short") == 0;
    const int keys = quick ? 8 : 30;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // The sound server comes first: OpenAL probes its backends once, at its first use.
    PrivatePulse pulse;

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtHost host;
    bool allMet = true;

    // (a) Loopback, rendered at real-time pace.
    {
        auto device = AudioDevice::openLoopback();
        Capture capture;
        RealTimeRenderer renderer(*device, capture);
        EchoPath path(host, *device);
        if (!path.engine.available()) {
            std::fprintf(stderr, "espeak-ng is not available\n");
            return 1;
        }
        Figures latencies;
        std::vector<double> dialogShare;
        Clock::time_point pressedTime;
        std::int64_t pressedAt = 0;
        int silent = 0;
        const auto pressing = [&] {
            pressedTime = Clock::now();
            pressedAt = renderer.frameAt(pressedTime);
        };
        const auto spoken = [&](char letter) {
            const auto handedOver = path.echo.handedOver - pressedTime;
            dialogShare.push_back(std::chrono::duration<double, std::milli>(handedOver).count());
            const auto loud = capture.firstLoud(pressedAt);
            if (loud) latencies.emplace_back(letter, double(*loud - pressedAt) * 1000.0 / kRate);
            else ++silent;
        };
        typeKeys(host, path, keys, pressing, spoken);
        std::printf("mixer period: %d frames = %.2f ms at %d Hz\n", device->periodFrames(),
                    1000.0 * device->periodFrames() / kRate, kRate);
        allMet = report("(a) loopback", latencies, silent) && allMet;
        std::sort(dialogShare.begin(), dialogShare.end());
        std::printf("    of which the dialog, from the key press to the name handed to the speech facade: "
                    "median %.3f / max %.3f ms\n", dialogShare[dialogShare.size() / 2], dialogShare.back());
    }

    // (b) The program's own output on the private sound server, heard at the null sink's monitor.
    if (!pulse.ready()) {
        std::printf("(b) skipped: no private PulseAudio server could be started\n");
        return allMet ? 0 : 2;
    }
    {
        MonitorRecorder recorder;
        if (!recorder.started()) {
            std::printf("(b) skipped: parec records nothing at the monitor\n");
            return allMet ? 0 : 2;
        }
        std::unique_ptr<AudioDevice> device;
        try {
            device = openAudioOutput();
        } catch (const std::exception& error) {
            std::printf("(b) skipped: %s\n", error.what());
            return allMet ? 0 : 2;
        }
        EchoPath path(host, *device);
        Figures latencies;
        Clock::time_point pressedAt;
        int silent = 0;
        const auto spoken = [&](char letter) {
            const auto loud = recorder.capture().firstLoud(recorder.indexAt(pressedAt));
            if (loud) latencies.emplace_back(letter, recorder.msAfter(pressedAt, *loud));
            else ++silent;
        };
        typeKeys(host, path, keys, [&] { pressedAt = Clock::now(); }, spoken);
        allMet = report("(b) PulseAudio null sink monitor", latencies, silent) && allMet;
        std::printf("    (each figure includes parec's own shortest delay, a few ms)\n");
    }
    return allMet ? 0 : 2;
}
