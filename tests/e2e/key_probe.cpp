// The main window's key path and the data entry dialog in real windows, for real X key events.
// A read-only text view stands for the main window's screen, with the key filter and the key rules;
// a loop fetches keys with the run-time's key fetch as the built-in program does, holding input back
// while its key click plays. The data entry dialog is the program's own, with a key echo that
// reports instead of speaking. Reports on stdout:
//   ready
//   down <vk> <hex> | up <vk> what reaches the main window's key handlers (with the typed text)
//   key <hex>                 a key the program fetched (Windows-1250 bytes)
//   echo <hex>                a key echo of the data entry dialog
//   line <hex> | cancelled    the dialog closed with its line ("-" when empty), or without OK
//   end                       the dialog asked to save and end; the process ends
// Commands on stdin, one a line: "braille on", "braille off", "input" (the program asks for a line).
// Usage: key_probe BRAILLE_TABLE

#include "host/qt_host.h"
#include "host/screen_reader.h"
#include "input/braille/braille_table.h"
#include "input/data_entry/data_entry_model.h"
#include "input/main_window_keys.h"
#include "input/qt/key_filter.h"
#include "input/data_entry_window.h"
#include "runtime/runtime.h"
#include "sound/device_sounds.h"
#include "sound/wave_list.h"
#include "speech/speech.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>

using namespace tarvika;

namespace {

std::string hex(const std::string& bytes)
{
    if (bytes.empty()) return "-";
    std::string out;
    for (const unsigned char c : bytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", c);
        out += digits;
    }
    return out;
}

class NoTimer final : public ToneTimer {
public:
    void setOnTick(std::function<void()>) override {}
    void start(int) override {}
    void stop() override {}
};

class ReportingEcho final : public CharSpeaker {
public:
    void speakchar(const std::string& cp1250) override { std::printf("echo %s\n", hex(cp1250).c_str()); }
};

class NoReview final : public ScreenReview {
public:
    void openvirtualscreen() override {}
};

class ReportingEnd final : public ProgramEnd {
public:
    void saveAndEnd() override
    {
        std::printf("end\n");
        std::fflush(stdout);
        std::_Exit(0);
    }
};

class MainWindowProbe final : public KeyHandlers {
public:
    MainWindowProbe(MainWindowKeys& keys) : keys_(keys) {}
    void setFilter(QtKeyFilter* filter) { filter_ = filter; }

    void keyDown(const KeyEvent& key) override
    {
        std::printf("down %d %s\n", key.vk, hex(key.text).c_str());
        keys_.FormKeyDown(key, filter_->held());
    }
    bool keyPress(char typed) override
    {
        keys_.FormKeyPress(std::string(1, typed), filter_->held());
        return true;
    }
    void keyUp(const KeyEvent& key) override
    {
        std::printf("up %d\n", key.vk);
        keys_.FormKeyUp(key, filter_->held());
    }
    void keyArrivedDuringWait() override { keys_.keyArrivedDuringWait(); }

private:
    MainWindowKeys& keys_;
    QtKeyFilter* filter_ = nullptr;
};

// Commands from stdin, read as they arrive while the program waits.
class Commands {
public:
    explicit Commands(InputState& input) : input_(input), notifier_(STDIN_FILENO, QSocketNotifier::Read)
    {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { read(); });
    }
    bool takeInputRequest() { return std::exchange(inputRequested_, false); }

private:
    void read()
    {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) std::_Exit(0);  // the driving script has gone
        pending_.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            const std::string command = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (command == "braille on") input_.braillemode = true;
            else if (command == "braille off") input_.braillemode = false;
            else if (command == "input") inputRequested_ = true;
            std::printf("ok %s\n", command.c_str());
        }
    }

    InputState& input_;
    QSocketNotifier notifier_;
    std::string pending_;
    bool inputRequested_ = false;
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
    RuntimeState runtimeState;
    Runtime runtime(runtimeState, soundState, speech, host);
    InputState input;
    loadbrailletable(input.brailletable, argv[1]);
    bool programstarted = false;
    MainWindowKeys keys(runtimeState, input, speech, sounds, programstarted);

    MainWindowProbe probe(keys);
    QPlainTextEdit screen;
    screen.setReadOnly(true);
    screen.setWindowTitle("key probe");
    screen.resize(300, 150);
    QtKeyFilter filter(screen, probe);
    probe.setFilter(&filter);
    filter.watchWindow(&screen);

    ReportingEcho echo;
    NoReview review;
    ReportingEnd end;
    int languagebase = 2000;
    ScreenReader reader;
    reader.setMode(ScreenReaderMode::Never);
    DataEntryModel model({speech, sounds, echo, review, input, languagebase, reader});
    DataEntryWindow dialog(model, end, &screen);
    Commands commands(input);

    screen.show();
    std::printf("ready\n");
    // The built-in program's key loop: its key click (70 ms) plays with input held back, then the
    // key fetch lets the waiting events run and takes what they left in keybuffer.
    for (;;) {
        const std::int64_t clickEnds = host.monotonicMs() + 70;
        while (host.monotonicMs() < clickEnds) host.waitForNonInputEventsFor(5);
        const std::string key = runtime.basickey();
        if (!key.empty()) std::printf("key %s\n", hex(key).c_str());
        if (commands.takeInputRequest()) {
            const std::optional<std::string> line = dialog.askLine("");
            std::printf(line ? "line %s\n" : "cancelled\n", line ? hex(*line).c_str() : "");
        }
    }
}
