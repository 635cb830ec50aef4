#include "input/main_window_keys.h"

#include "input/braille/braille_chord.h"
#include "input/braille/braille_table.h"
#include "input/keys/virtual_keys.h"
#include "sound/key_silence.h"

#include <set>

namespace tarvika {

namespace {

constexpr int kShiftAddition = 16;
constexpr int kSpaceAddition = 32;

std::string code(int c) { return std::string(1, static_cast<char>(c)); }

std::set<int> brailleKeysHeld(const KeyStateTable& held)
{
    std::set<int> keys;
    for (const int key : brailleKeys) {
        if (held.isDown(key)) keys.insert(key);
    }
    return keys;
}

}  // namespace

int arrowCode(const KeyStateTable& held)
{
    int value = 128;
    if (held.isDown(vk::Up)) value += 1;
    if (held.isDown(vk::Down)) value += 2;
    if (held.isDown(vk::Left)) value += 4;
    if (held.isDown(vk::Right)) value += 8;
    return value;
}

MainWindowKeys::MainWindowKeys(RuntimeState& runtime, InputState& input, Speech& speech, DeviceSounds& sounds,
                               const bool& programstarted)
    : runtime_(runtime), input_(input), speech_(speech), sounds_(sounds), programstarted_(programstarted)
{
}

MainKeyOutcome MainWindowKeys::FormKeyDown(const KeyEvent& key, const KeyStateTable& held)
{
    if (input_.braillemode) input_.brailledots.clear();
    chordKeysStillDown_.erase(key.vk);
    silenceForKey(speech_, sounds_);

    const bool shift = held.isDown(vk::Shift);
    const bool space = held.isDown(vk::Space);
    std::string& keybuffer = runtime_.keybuffer;
    switch (key.vk) {
    case vk::Back:
    case vk::F6: keybuffer = code(shift ? 25 : 8); break;
    case vk::Return:
    case vk::F8: keybuffer = code(13); break;
    case vk::Shift:
    case vk::Control:
    case vk::Menu: keybuffer.clear(); break;
    case vk::Escape: keybuffer = code(27); break;
    case vk::F7: keybuffer = code(7); break;
    case vk::Left:
    case vk::Up:
    case vk::Right:
    case vk::Down: {
        int value = arrowCode(held);
        if ((value == 129 || value == 130) && !shift && !space && programstarted_) {
            keybuffer = code(value);
            return MainKeyOutcome::OpenReview;
        }
        if (shift) value += kShiftAddition;
        if (space) value += kSpaceAddition;
        keybuffer = code(value);
        break;
    }
    case vk::F4:
        if (held.isDown(vk::Menu)) return MainKeyOutcome::SaveAndEnd;
        break;
    default: break;
    }
    return MainKeyOutcome::None;
}

void MainWindowKeys::keyArrivedDuringWait()
{
    speech_.stopspeech();
    if (sounds_.soundwaiting()) sounds_.TimerTimer();
}

void MainWindowKeys::FormKeyPress(const std::string& typed, const KeyStateTable& held)
{
    lastchar_ = typed.substr(0, 1);
    if (!input_.braillemode) return;
    // The chord so far is every braille key held now; a space or any other key cancels a prefix.
    input_.brailledots = braillechord(held);
    if (input_.brailledots.empty() || input_.brailledots == " ") input_.brailleprefix.clear();
}

void MainWindowKeys::FormKeyUp(const KeyEvent& key, const KeyStateTable& held)
{
    // A modifier let go first neither delivers nor drops the character typed with it: the key that
    // typed it delivers it at its own release ("?" typed with Shift released before "/").
    if (key.vk == vk::Shift || key.vk == vk::Control || key.vk == vk::Menu) return;
    if (input_.braillemode) {
        if (!input_.brailledots.empty()) {
            lastchar_ = braillelookup(input_.brailletable, input_.brailledots, input_.brailleprefix);
            input_.brailledots.clear();
            // The chord's other keys come up later, often within the same millisecond, before the
            // program has fetched its text: their releases must leave that text in keybuffer.
            chordKeysStillDown_ = brailleKeysHeld(held);
        } else if (chordKeysStillDown_.erase(key.vk) > 0) {
            return;
        } else {
            lastchar_.clear();
        }
    }
    if (key.vk >= 32) runtime_.keybuffer = lastchar_;
    lastchar_.clear();
}

}  // namespace tarvika
