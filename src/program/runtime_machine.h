#pragma once

#include "host/host.h"
#include "input/basic_input.h"
#include "input/keys/key_state_table.h"
#include "program/basic_machine.h"
#include "runtime/data_file.h"
#include "runtime/runtime.h"
#include "sound/device_sounds.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace tarvika {

// The data entry dialog as a program's INPUT meets it, keeping the line typed at its last opening.
class TypedLineDialog final : public DataEntryDialog {
public:
    explicit TypedLineDialog(DataEntryDialog& dialog) : dialog_(dialog) {}
    std::optional<std::string> askLine(const std::string& question) override
    {
        last_ = dialog_.askLine(question);
        return last_;
    }
    // The line of the last opening, once; nothing when it was cancelled or nothing opened since.
    std::optional<std::string> take() { return std::exchange(last_, std::nullopt); }

private:
    DataEntryDialog& dialog_;
    std::optional<std::string> last_;
};

// What a run has beside the run-time: data.dta and the main window's held keys (the break key).
struct RunPorts {
    DataFile* dataFile = nullptr;
    const KeyStateTable* heldKeys = nullptr;
};

// The BASIC machine of the application: the run-time, the device sounds and INPUT on one host.
class RuntimeMachine final : public BasicMachine {
public:
    RuntimeMachine(Runtime& runtime, RuntimeState& state, DeviceSounds& sounds, DataEntryDialog& dialog,
                   Host& host, const int& languagebase, RunPorts ports = {});

    void print(const std::string& text, std::uint8_t mode) override { runtime_.printtext(text, mode); }
    void printNumber(std::uint8_t mode, double value) override { runtime_.printnumber(mode, value); }
    std::string str(double value) override { return runtime_.formatnumber(value); }

    std::string key() override { return runtime_.basickey(); }
    // Sleeps in the event loop, so a click that takes no time (sounds off, no audio output) does
    // not make the key wait spin; with a click of its full length it returns at once.
    void awaitKey(int ms) override;
    void input(std::string& variable, std::uint8_t mode) override { input_.basicinput(variable, mode); }

    void sound(const std::vector<double>& tones, double set, double ms) override { sounds_.basicsound(tones, ms, set); }
    void click(double number) override;
    void beep() override { sounds_.playbeep(); }
    void sleep(int ms) override { host_.sleepMs(ms); }

    void randomize() override { runtime_.basicrnd(-1); }
    double rnd(double x) override { return runtime_.basicrnd(x); }
    std::string time() override { return runtime_.basictime(); }
    std::uint8_t peek(double address) override { return runtime_.basicpeek(address); }
    void poke(double address, double value) override { runtime_.basicpoke(address, value); }

    int column() override { return state_.screencursor.getcolumn(); }
    void show(const std::string& text, std::uint8_t mode) override;
    void clearScreen() override;
    std::optional<std::string> typedLine() override { return dialog_.take(); }
    void seed(double value) override;
    bool openData() override { return ports_.dataFile && ports_.dataFile->rewind(); }
    std::optional<std::string> dataLine() override;
    // Escape held for a second stops the program, once the key is let go; a beep marks the second.
    bool breakRequested() override;

    static constexpr int kBreakHoldMs = 1000;

private:
    Runtime& runtime_;
    RuntimeState& state_;
    DeviceSounds& sounds_;
    TypedLineDialog dialog_;
    BasicInput input_;
    Host& host_;
    RunPorts ports_;
    std::int64_t clickStartedMs_ = 0;
    std::int64_t awaitEndedMs_ = 0;
    std::int64_t eventsHandledMs_ = 0;
    std::int64_t escapeSinceMs_ = -1;
};

// Start's program: the dice game on the application's run-time, sounds and data entry dialog.
void runBuiltInProgram(Runtime& runtime, RuntimeState& state, DeviceSounds& sounds, DataEntryDialog& dialog,
                       Host& host, const int& languagebase);

}  // namespace tarvika
