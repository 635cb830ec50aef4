#pragma once

#include "host/host.h"
#include "input/basic_input.h"
#include "program/basic_machine.h"
#include "runtime/runtime.h"
#include "sound/device_sounds.h"

#include <cstdint>

namespace tarvika {

// The BASIC machine of the application: the run-time, the device sounds and INPUT on one host.
class RuntimeMachine final : public BasicMachine {
public:
    RuntimeMachine(Runtime& runtime, RuntimeState& state, DeviceSounds& sounds, BasicInput& input, Host& host);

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

private:
    Runtime& runtime_;
    RuntimeState& state_;
    DeviceSounds& sounds_;
    BasicInput& input_;
    Host& host_;
    std::int64_t clickStartedMs_ = 0;
};

// Start's program: the dice game on the application's run-time, sounds and data entry dialog.
void runBuiltInProgram(Runtime& runtime, RuntimeState& state, DeviceSounds& sounds, DataEntryDialog& dialog,
                       Host& host, const int& languagebase);

}  // namespace tarvika
