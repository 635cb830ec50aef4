// A window with the main window's key path (the key filter and the key rules, braille keyboard on,
// the real braille table) that reports on stdout what reaches the handlers and what the keys type:
//   down <vk> | up <vk> | typed <hex of keybuffer after a key-up, or "-" when empty>
// The end-to-end scripts drive it with real X key events.
// Usage: key_probe BRAILLE_TABLE

#include "input/braille/braille_table.h"
#include "input/main_window_keys.h"
#include "input/qt/key_filter.h"
#include "host/qt_host.h"
#include "sound/device_sounds.h"
#include "sound/wave_list.h"
#include "speech/speech.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <string>

using namespace tarvika;

namespace {

class NoTimer final : public ToneTimer {
public:
    void setOnTick(std::function<void()>) override {}
    void start(int) override {}
    void stop() override {}
};

class Probe final : public KeyHandlers {
public:
    explicit Probe(MainWindowKeys& keys, RuntimeState& runtime) : keys_(keys), runtime_(runtime) {}
    void setFilter(QtKeyFilter* filter) { filter_ = filter; }

    void keyDown(const KeyEvent& key) override
    {
        std::printf("down %d\n", key.vk);
        keys_.FormKeyDown(key, filter_->held());
    }
    bool keyPress(char typed) override
    {
        keys_.FormKeyPress(std::string(1, typed), filter_->held());
        return true;
    }
    void keyArrivedDuringWait() override { keys_.keyArrivedDuringWait(); }
    void keyUp(const KeyEvent& key) override
    {
        std::printf("up %d\n", key.vk);
        runtime_.keybuffer.clear();
        keys_.FormKeyUp(key, filter_->held());
        std::string hex;
        for (unsigned char c : runtime_.keybuffer) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02x", c);
            hex += digits;
        }
        std::printf("typed %s\n", hex.empty() ? "-" : hex.c_str());
    }

private:
    MainWindowKeys& keys_;
    RuntimeState& runtime_;
    QtKeyFilter* filter_ = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 2) {
        std::fprintf(stderr, "usage: key_probe BRAILLE_TABLE\n");
        return 1;
    }
    QApplication app(argc, argv);
    useDetectableAutoRepeat();
    QtHost host;
    SpeechState speechState;
    EngineBinding binding{speechState};
    Speech speech(speechState, host, binding);
    SoundState soundState;
    WaveList waves;
    NoTimer timer;
    DeviceSounds sounds(soundState, waves, timer, host);
    RuntimeState runtime;
    InputState input;
    input.braillemode = true;
    loadbrailletable(input.brailletable, argv[1]);
    bool programstarted = false;
    MainWindowKeys keys(runtime, input, speech, sounds, programstarted);

    Probe probe(keys, runtime);
    QWidget window;
    window.setWindowTitle("key probe");
    window.resize(200, 100);
    QtKeyFilter filter(window, probe);
    probe.setFilter(&filter);
    filter.watchWindow(&window);
    window.show();
    std::printf("ready\n");
    return QApplication::exec();
}
