#include "program/runtime_machine.h"

#include "common/basic_integer.h"
#include "input/keys/virtual_keys.h"
#include "program/dice_game.h"

#include <algorithm>

namespace tarvika {

namespace {

// How often a long computation lets the window handle its events.
constexpr std::int64_t kEventsEveryMs = 20;

}  // namespace

RuntimeMachine::RuntimeMachine(Runtime& runtime, RuntimeState& state, DeviceSounds& sounds, DataEntryDialog& dialog,
                               Host& host, const int& languagebase, RunPorts ports)
    : runtime_(runtime), state_(state), sounds_(sounds), dialog_(dialog), input_(runtime, state, dialog_, languagebase),
      host_(host), ports_(ports)
{
}

void RuntimeMachine::click(double number)
{
    clickStartedMs_ = host_.monotonicMs();
    sounds_.playclick(number);
}

void RuntimeMachine::awaitKey(int ms)
{
    const std::int64_t deadline = std::max(clickStartedMs_, awaitEndedMs_) + ms;
    while (state_.keybuffer.empty()) {
        const std::int64_t left = deadline - host_.monotonicMs();
        if (left <= 0) break;
        host_.waitForEventsFor(static_cast<int>(left));
    }
    awaitEndedMs_ = host_.monotonicMs();
}

void RuntimeMachine::show(const std::string& text, std::uint8_t mode)
{
    state_.printmode = mode;
    writescreen(state_.screen, state_.screencursor, state_.printmode, text);
}

void RuntimeMachine::clearScreen()
{
    state_.screen.clear();
    state_.screencursor.setcolumn(0);
    state_.screencursor.setrow(0);
    state_.screen.showCursor(0, 0);
}

void RuntimeMachine::seed(double value)
{
    state_.generator.seed(static_cast<std::uint32_t>(toBasicInteger(value)));
}

std::optional<std::string> RuntimeMachine::dataLine()
{
    if (!ports_.dataFile) return std::nullopt;
    return ports_.dataFile->readLine();
}

bool RuntimeMachine::breakRequested()
{
    const std::int64_t now = host_.monotonicMs();
    if (now - eventsHandledMs_ >= kEventsEveryMs) {
        host_.processEvents();
        eventsHandledMs_ = now;
    }
    if (!ports_.heldKeys || !ports_.heldKeys->isDown(vk::Escape)) {
        escapeSinceMs_ = -1;
        return false;
    }
    if (escapeSinceMs_ < 0) escapeSinceMs_ = now;
    if (now - escapeSinceMs_ < kBreakHoldMs) return false;
    // The hold is reached: a beep says so at once (its key's repeats do not cut it, as they would
    // a tone). Every auto-repeat cuts speech: the run stops now, and its message is said once the
    // key is let go, so that it is heard.
    sounds_.playbeep();
    while (ports_.heldKeys->isDown(vk::Escape)) host_.waitForEvents();
    escapeSinceMs_ = -1;
    return true;
}

void runBuiltInProgram(Runtime& runtime, RuntimeState& state, DeviceSounds& sounds, DataEntryDialog& dialog,
                       Host& host, const int& languagebase)
{
    RuntimeMachine machine(runtime, state, sounds, dialog, host, languagebase);
    runDiceGame(machine);
}

}  // namespace tarvika
