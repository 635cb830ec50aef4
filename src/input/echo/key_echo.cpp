#include "input/echo/key_echo.h"

#include "input/echo/accent_pairs.h"

namespace tarvika {

namespace {

constexpr int kWindows1250Row = 2;

}  // namespace

KeyEcho::KeyEcho(const SpeechState& speechState, Speech& speech, DeviceSounds& sounds, const KeyNameTable& keynames)
    : speechState_(speechState), speech_(speech), sounds_(sounds), keynames_(keynames)
{
}

void KeyEcho::speakchar(const std::string& cp1250)
{
    if (!speechState_.engineready || superseded_) return;
    if (cp1250.empty() || cp1250 == std::string(1, '\0')) return;

    const auto first = static_cast<std::uint8_t>(cp1250.front());
    // A dead-key combination types two characters; only a single capital gets the tone.
    if (cp1250.size() == 1 && iscapital(first, kWindows1250Row)) sounds_.basicsound({2000}, 20, 1);
    // A key that came during the tone has cut it; the name would only hold that key up.
    if (superseded_) return;

    const echokeytype* entry = findkeyname(keynames_, first);
    if (entry && !entry->name.empty()) speech_.speakkeyname(entry->name);
}

}  // namespace tarvika
