#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvika {

// What the built-in program asks of the BASIC run-time. Texts are Windows-1250 bytes.
class BasicMachine {
public:
    virtual ~BasicMachine() = default;

    // PRINT: mode 0 ends the screen line, mode 1 keeps the cursor after the item. Returns when spoken.
    virtual void print(const std::string& text, std::uint8_t mode) = 0;
    virtual void printNumber(std::uint8_t mode, double value) = 0;
    // STR$: a number as PRINT shows it.
    virtual std::string str(double value) = 0;

    // The key fetch: the pending key, or empty; never waits.
    virtual std::string key() = 0;
    // After an empty key fetch: sleep in the event loop until a key is pending or `ms` have passed
    // since the last click began or the last such wait ended, whichever is later.
    virtual void awaitKey(int ms) = 0;
    // INPUT into `variable`.
    virtual void input(std::string& variable, std::uint8_t mode) = 0;

    // SOUND: the tones sound together in sound `set` for `ms`; a set above 9 repeats the previous one.
    virtual void sound(const std::vector<double>& tones, double set, double ms) = 0;
    virtual void click(double number) = 0;
    virtual void beep() = 0;
    // A plain sleep: nothing else is handled meanwhile.
    virtual void sleep(int ms) = 0;

    // Re-seed the random generator from the clock.
    virtual void randomize() = 0;
    virtual double rnd(double x) = 0;
    // TIME$: "HH MM SS ".
    virtual std::string time() = 0;
    virtual std::uint8_t peek(double address) = 0;
    virtual void poke(double address, double value) = 0;

    // What a user's own program needs beyond the built-in one.

    // The screen column of the cursor, 0 to 80.
    virtual int column() = 0;
    // Writes on the screen without speaking: spacing and the echo of a typed line.
    virtual void show(const std::string& text, std::uint8_t mode) = 0;
    // CLS: an empty screen, the cursor at its top left.
    virtual void clearScreen() = 0;
    // The line typed at the last input() when it opened the data entry dialog and got OK.
    virtual std::optional<std::string> typedLine() = 0;
    // Seeds the random generator with a number of the program's choice.
    virtual void seed(double value) = 0;
    // data.dta, open for reading while a program runs: back to its first line; false without it.
    virtual bool openData() = 0;
    // Its next line, nothing at its end.
    virtual std::optional<std::string> dataLine() = 0;
    // Called often while a program runs: now and then handles the pending events; true when the
    // user asks to stop the program.
    virtual bool breakRequested() = 0;
};

}  // namespace tarvika
