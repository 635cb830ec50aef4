// Main-window key latency through the real key path (the window's key filter, the main window's key
// rules, the speech facade, espeak-ng, the device sounds and OpenAL), rendered through a loopback
// device at real-time pace. Times are counted in rendered frames from the frame being rendered when
// the key event entered the window.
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
#include "sound/openal/audio_device.h"
#include "sound/openal/paced_renderer.h"
#include "sound/output/openal_sound_port.h"
#include "sound/wave_list.h"
#include "speech/espeak/espeak_engine.h"
#include "speech/speech.h"
#include "soundbank/default_bank.h"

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
#include <vector>

using namespace tarvika;

namespace {

constexpr int kRate = 48000;

using Listener = bench::PeriodListener;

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

}  // namespace

int main(int argc, char** argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--short") == 0;
    const int trials = quick ? 5 : 20;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtHost host;

    auto device = AudioDevice::openLoopback(kRate);
    Listener listener;
    PacedRenderer renderer(*device, [&](std::span<const std::int16_t> period, std::int64_t first) {
        listener.onPeriod(period, first);
    });
    const int period = device->periodFrames();
    const double periodMs = 1000.0 * period / kRate;
    std::printf("mixer period: %d frames = %.2f ms at %d Hz\n", period, periodMs, kRate);

    SpeechState speechState;
    speechState.voiceallowed = true;
    EngineBinding binding{speechState};
    EspeakEngine engine(host, device.get());
    if (!engine.available()) {
        std::fprintf(stderr, "espeak-ng is not available\n");
        return 1;
    }
    binding.setup(&engine);
    binding.selectvoice();
    Speech speech(speechState, host, binding);

    OpenAlSoundPort port(*device);
    WaveList waves;
    waves.load(defaultSoundBank(), &port);
    QTimer timer;
    QtToneTimer toneTimer;
    toneTimer.attach(&timer);
    SoundState soundState;
    DeviceSounds sounds(soundState, waves, toneTimer, host);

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
    const auto framesToMs = [](std::int64_t frames) { return std::max<double>(0, double(frames)) * 1000.0 / kRate; };

    // (a) key -> silence of the speech.
    std::vector<double> speechSilence;
    for (int i = 0; i < trials; ++i) {
        std::int64_t keyFrame = 0;
        QTimer::singleShot(std::chrono::milliseconds(300 + random() % 500), [&] {
            listener.waitForLoudPeriod();
            keyFrame = renderer.framesRendered();
            pressKey(window, Qt::Key_A, "a");
        });
        speech.speaktext(longText(2));
        listener.waitUntilRendered(renderer.framesRendered() + kRate / 4);
        speechSilence.push_back(framesToMs(listener.lastSounding() - keyFrame));
    }

    // (b) key -> end of the tone wait and silence of the tone.
    std::vector<double> waitEnd, toneSilence;
    for (int i = 0; i < trials; ++i) {
        std::int64_t keyFrame = 0;
        std::chrono::steady_clock::time_point keyTime;
        QTimer::singleShot(std::chrono::milliseconds(200 + random() % 300), [&] {
            listener.waitForLoudPeriod();
            keyFrame = renderer.framesRendered();
            keyTime = std::chrono::steady_clock::now();
            pressKey(window, Qt::Key_Return, "\r");
        });
        sounds.basicsound({440}, 3000, 1);
        const auto returned = std::chrono::steady_clock::now();
        listener.waitUntilRendered(renderer.framesRendered() + kRate / 4);
        waitEnd.push_back(std::chrono::duration<double, std::milli>(returned - keyTime).count());
        toneSilence.push_back(framesToMs(listener.lastSounding() - keyFrame));
    }

    const double speechGoal = periodMs + 5;
    const bool speechMet = *std::max_element(speechSilence.begin(), speechSilence.end()) <= speechGoal;
    const bool waitMet = *std::max_element(waitEnd.begin(), waitEnd.end()) <= periodMs;
    std::printf("(a) %d keys while speaking: key to the last audible sample of speech: %s (goal <= %.2f ms) %s\n",
                trials, summary(speechSilence).c_str(), speechGoal, speechMet ? "met" : "NOT met");
    std::printf("(b) %d keys during a tone wait: key to the end of the wait: %s (goal <= %.2f ms) %s\n", trials,
                summary(waitEnd).c_str(), periodMs, waitMet ? "met" : "NOT met");
    std::printf("    key to the tone's last audible sample: %s\n", summary(toneSilence).c_str());
    waves.clear();
    return speechMet && waitMet ? 0 : 2;
}
