// Main-window key latency through the real key path (the window's key filter, the main window's key
// rules, the speech facade, espeak-ng, the device sounds and the program's mixer), rendered through a loopback
// device at real-time pace (times in rendered frames from the frame being rendered when the key event
// entered the window), and again at a private PulseAudio null sink's monitor through the program's own
// stream (times against the moment the key event entered the window).
//  (a) a key press while a long text is spoken -> the last audible sample of that speech
//      (goal: at most one mixer period plus 5 ms);
//  (b) a key press during a tone wait -> the end of the wait and the tone's last audible sample
//      (goal: within one mixer period).
// Usage: key_latency [--short]   (--short: fewer keys)

#include "app/qt_tone_timer.h"
#include "host/qt_host.h"
#include "support/period_listener.h"
#include "input/main_window_keys.h"
#include "input/qt/key_filter.h"
#include "sound/device_sounds.h"
#include "audio/mix/audio_device.h"
#include "audio/mix/paced_renderer.h"
#include "sound/output/mix_sound_port.h"
#include "audio/pulse/pulse_output.h"
#include "sound/wave_list.h"
#include "speech/espeak/espeak_engine.h"
#include "speech/speech.h"
#include "soundbank/default_bank.h"
#include "monitor_recorder.h"
#include "support/private_pulse.h"

#include "support/device_sounds_rig.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace tarvika;

namespace {

constexpr int kRate = 48000;

using Listener = bench::PeriodListener;

// Where the audio is observed, on a time line in milliseconds.
class Observer {
public:
    virtual ~Observer() = default;
    virtual double nowMs() = 0;
    // Returns once something is heard.
    virtual void waitForLoud() = 0;
    // The last audible sample, or a time before any; waits long enough for it to be known.
    virtual double lastLoudAfter(double ms) = 0;
};

class LoopbackObserver final : public Observer {
public:
    explicit LoopbackObserver(AudioDevice& device)
        : renderer_(device, [this](std::span<const std::int16_t> period, std::int64_t first) {
              listener_.onPeriod(period, first);
          })
    {
    }
    double nowMs() override { return ms(renderer_.framesRendered()); }
    void waitForLoud() override { listener_.waitForLoudPeriod(); }
    double lastLoudAfter(double) override
    {
        listener_.waitUntilRendered(renderer_.framesRendered() + kRate / 4);
        return ms(listener_.lastSounding());
    }

private:
    static double ms(std::int64_t frames) { return double(frames) * 1000.0 / kRate; }
    Listener listener_;
    PacedRenderer renderer_;
};

class MonitorObserver final : public Observer {
public:
    explicit MonitorObserver(const std::string& monitor) : recorder_(monitor) {}
    double nowMs() override { return bench::MonitorRecorder::nowMs(); }
    void waitForLoud() override
    {
        const double from = nowMs() - 30;
        for (int i = 0; i < 1000 && recorder_.firstLoudAfter(from) < 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    double lastLoudAfter(double ms) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        return recorder_.lastLoudAfter(ms);
    }

private:
    bench::MonitorRecorder recorder_;
};

// The main window's key handlers over the key rules, as the window wires them.
class MainWindowHandlers final : public KeyHandlers {
public:
    explicit MainWindowHandlers(MainWindowKeys& keys) : keys_(keys) {}
    void setFilter(QtKeyFilter* filter) { filter_ = filter; }
    void keyDown(const KeyEvent& key) override { keys_.FormKeyDown(key, filter_->held()); }
    bool keyPress(char typed) override
    {
        keys_.FormKeyPress(std::string(1, typed), filter_->held());
        return true;
    }
    void keyUp(const KeyEvent& key) override { keys_.FormKeyUp(key, filter_->held()); }
    void keyArrivedDuringWait() override { keys_.keyArrivedDuringWait(); }

private:
    MainWindowKeys& keys_;
    QtKeyFilter* filter_ = nullptr;
};

std::string longText(int sentences)
{
    // Windows-1250: "Hodíte kockami a padne šestka, potom päťka a nakoniec dvojka. "
    const std::string sentence = "Hod\xEDte kockami a padne \x9A" "estka, potom p\xE4\x9Dka a nakoniec dvojka. ";
    std::string text;
    for (int i = 0; i < sentences; ++i) text += sentence;
    return text;
}

std::string summary(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    char text[96];
    std::snprintf(text, sizeof text, "min %.2f / median %.2f / max %.2f ms", v.front(), v[v.size() / 2], v.back());
    return text;
}

void pressKey(QWidget& window, Qt::Key key, const char* text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&window, &release);
}

struct Figures {
    std::vector<double> speechSilence, waitEnd, toneSilence;
};

Figures measure(AudioDevice& device, Observer& observer, QtHost& host, int trials)
{
    SpeechState speechState;
    speechState.voiceallowed = true;
    EngineBinding binding{speechState};
    EspeakEngine engine(host, &device);
    if (!engine.available()) throw std::runtime_error("espeak-ng is not available");
    binding.setup(&engine);
    binding.selectvoice();
    Speech speech(speechState, host, binding);

    bench::DeviceSoundsRig rig(device, host);
    WaveList& waves = rig.waves;
    DeviceSounds& sounds = rig.sounds;

    RuntimeState runtime;
    InputState input;
    bool programstarted = true;
    MainWindowKeys keys(runtime, input, speech, sounds, programstarted);
    MainWindowHandlers handlers(keys);
    QWidget window;
    QtKeyFilter filter(window, handlers);
    handlers.setFilter(&filter);
    window.show();

    std::mt19937 random(7);
    Figures f;
    // (a) key -> silence of the speech.
    for (int i = 0; i < trials; ++i) {
        double keyAt = 0;
        QTimer::singleShot(std::chrono::milliseconds(300 + random() % 500), [&] {
            observer.waitForLoud();
            keyAt = observer.nowMs();
            pressKey(window, Qt::Key_A, "a");
        });
        speech.speaktext(longText(2));
        f.speechSilence.push_back(std::max(0.0, observer.lastLoudAfter(keyAt) - keyAt));
    }

    // (b) key -> end of the tone wait and silence of the tone.
    for (int i = 0; i < trials; ++i) {
        double keyAt = 0;
        std::chrono::steady_clock::time_point keyTime;
        QTimer::singleShot(std::chrono::milliseconds(200 + random() % 300), [&] {
            observer.waitForLoud();
            keyAt = observer.nowMs();
            keyTime = std::chrono::steady_clock::now();
            pressKey(window, Qt::Key_Return, "\r");
        });
        sounds.basicsound({440}, 3000, 1);
        const auto returned = std::chrono::steady_clock::now();
        f.waitEnd.push_back(std::chrono::duration<double, std::milli>(returned - keyTime).count());
        f.toneSilence.push_back(std::max(0.0, observer.lastLoudAfter(keyAt) - keyAt));
    }
    waves.clear();
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--short") == 0;
    const int trials = quick ? 5 : 20;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::PrivatePulse server;  // before anything reads HOME or the runtime folder
    QApplication app(argc, argv);
    QtHost host;

    bool allMet = true;
    {
        auto device = AudioDevice::openLoopback();
        LoopbackObserver observer(*device);
        const double periodMs = 1000.0 * device->periodFrames() / kRate;
        std::printf("loopback device: mixer period %d frames = %.2f ms at %d Hz\n", device->periodFrames(), periodMs,
                    kRate);
        const Figures f = measure(*device, observer, host, trials);
        const double speechGoal = periodMs + 5;
        const bool speechMet = *std::max_element(f.speechSilence.begin(), f.speechSilence.end()) <= speechGoal;
        const bool waitMet = *std::max_element(f.waitEnd.begin(), f.waitEnd.end()) <= periodMs;
        allMet = speechMet && waitMet;
        std::printf("(a) %d keys while speaking: key to the last audible sample of speech: %s (goal <= %.2f ms) %s\n",
                    trials, summary(f.speechSilence).c_str(), speechGoal, speechMet ? "met" : "NOT met");
        std::printf("(b) %d keys during a tone wait: key to the end of the wait: %s (goal <= %.2f ms) %s\n", trials,
                    summary(f.waitEnd).c_str(), periodMs, waitMet ? "met" : "NOT met");
        std::printf("    key to the tone's last audible sample: %s\n", summary(f.toneSilence).c_str());
    }
    {
        MonitorObserver observer(server.monitor());
        auto device = PulseOutput::open();
        // A fresh null sink has rendered ahead while nothing played: a new stream is played only once
        // real time has caught up with it, about two seconds later.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        std::printf("\nnull sink monitor, the program's own stream (what the user hears)\n");
        const Figures f = measure(*device, observer, host, trials);
        constexpr double kGoal = 15;
        const bool speechMet = *std::max_element(f.speechSilence.begin(), f.speechSilence.end()) <= kGoal;
        const bool toneMet = *std::max_element(f.toneSilence.begin(), f.toneSilence.end()) <= kGoal;
        allMet = allMet && speechMet && toneMet;
        std::printf("(a) key to the last audible sample of speech: %s (goal <= %.0f ms) %s\n",
                    summary(f.speechSilence).c_str(), kGoal, speechMet ? "met" : "NOT met");
        std::printf("(b) key to the tone's last audible sample: %s (goal <= %.0f ms) %s\n",
                    summary(f.toneSilence).c_str(), kGoal, toneMet ? "met" : "NOT met");
    }
    return allMet ? 0 : 2;
}
