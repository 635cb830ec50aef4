/*
 * Carries out the built-in calls of a BASIC program on state, sound, speech and host objects that
 * it only refers to, so they must outlive it. Printed output goes to the screen first and is then
 * spoken, while keys, time and the random seed come from the host.
 */
#include "runtime/runtime.h"

#include "runtime/number_format.h"

#include <cstdio>

namespace tarvika {

namespace {

bool isPausePunctuation(char c) { return c == '.' || c == ',' || c == ';' || c == '?'; }

constexpr int kPunctuationPauseMs = 300;

}  // namespace

Runtime::Runtime(RuntimeState& state, SoundState& sound, Speech& speech, Host& host)
    : state_(state), sound_(sound), speech_(speech), host_(host)
{
}

void Runtime::printtext(const std::string& text, std::uint8_t mode, Words words)
{
    state_.printmode = mode;
    writescreen(state_.screen, state_.screencursor, state_.printmode, text);
    // The screen is written even for an empty text, because the print mode can still move the
    // cursor.
    if (text.empty()) return;

    // Leading punctuation shows on the screen but is spoken as a pause.
    std::size_t first = 0;
    while (first < text.size() && static_cast<unsigned char>(text[first]) <= 32) ++first;
    if (first < text.size() && isPausePunctuation(text[first])) {
        std::string rest = text.substr(first);
        // Each leading mark costs one pause of 300 ms: ",.Hello" waits 600 ms and then speaks
        // "Hello". The loop ends at the first other character, a blank included, so marks after it
        // stay in the spoken text.
        while (!rest.empty() && isPausePunctuation(rest.front())) {
            host_.sleepMs(kPunctuationPauseMs);
            rest.erase(0, 1);
        }
        speech_.speaktext(rest, words);
    } else {
        speech_.speaktext(text, words);
    }
}

void Runtime::printnumber(std::uint8_t mode, double value)
{
    const std::string text = formatnumber(value);
    state_.printmode = mode;
    writescreen(state_.screen, state_.screencursor, state_.printmode, text);
    if (!text.empty()) speech_.speaktext(text, Words::Program);
}

std::string Runtime::formatnumber(double value) const
{
    return tarvika::formatnumber(value, host_.decimalSeparator());
}

void Runtime::resetscreen()
{
    state_.inputrest.clear();
    sound_.lastsoundset = 1;
    sound_.lastduration = 1;
    state_.screencursor.setcolumn(0);
}

std::string Runtime::basickey()
{
    host_.processEvents();
    std::string key;
    // Swapping hands over the whole buffer and leaves it empty. It comes after processEvents so
    // that a key stored during that call is returned now.
    key.swap(state_.keybuffer);
    return key;
}

double Runtime::basicrnd(double x)
{
    if (x > 0) {
        const double r = state_.generator.draw();
        // A positive x uses up two draws: the first is returned, the second is kept for later
        // calls with x of 0 or below.
        state_.lastRnd = state_.generator.draw();
        return r;
    }
    if (x < 0) state_.generator.seed(host_.performanceCounter());
    return state_.lastRnd;
}

std::string Runtime::basictime()
{
    const LocalTime now = host_.localTime();
    char text[16];
    std::snprintf(text, sizeof text, "%02d %02d %02d ", now.hour % 100, now.minute % 100, now.second % 100);
    return text;
}

}  // namespace tarvika
