#pragma once

#include "host/host.h"
#include "runtime/basic_functions.h"
#include "runtime/ram_image.h"
#include "runtime/text_screen.h"
#include "sound/sound_state.h"
#include "speech/speech.h"

#include <cstdint>
#include <string>

namespace tarvika {

// The state of the BASIC run-time that lives as long as the process.
struct RuntimeState {
    TextScreen screen;
    tscrcursor screencursor;
    std::uint8_t printmode = 0;
    std::string keybuffer;
    std::string inputrest;
    RandomGenerator generator;
    double lastRnd = 0;
    RamImage ramimage;
};

// What the built-in program calls: PRINT, the key fetch, RND, TIME$ and the memory image.
class Runtime {
public:
    Runtime(RuntimeState& state, SoundState& sound, Speech& speech, Host& host);

    // Write at the cursor and speak; returns when the speech has ended.
    // The text is spoken as the running program's words unless `words` says they are the
    // program's own captions.
    void printtext(const std::string& text, std::uint8_t mode, Words words = Words::Program);
    void printnumber(std::uint8_t mode, double value);
    std::string formatnumber(double value) const;
    // Before each run: forget the INPUT rest and the tone memory, back to column 0.
    void resetscreen();

    std::string basickey();
    double basicrnd(double x);
    std::string basictime();
    void basicpoke(double address, double value) { state_.ramimage.basicpoke(address, value); }
    std::uint8_t basicpeek(double address) const { return state_.ramimage.basicpeek(address); }

private:
    RuntimeState& state_;
    SoundState& sound_;
    Speech& speech_;
    Host& host_;
};

}  // namespace tarvika
