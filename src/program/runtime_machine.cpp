#include "program/runtime_machine.h"

#include "program/dice_game.h"

namespace tarvika {

RuntimeMachine::RuntimeMachine(Runtime& runtime, RuntimeState& state, DeviceSounds& sounds, BasicInput& input,
                               Host& host)
    : runtime_(runtime), state_(state), sounds_(sounds), input_(input), host_(host)
{
}

void RuntimeMachine::click(double number)
{
    clickStartedMs_ = host_.monotonicMs();
    sounds_.playclick(number);
}

void RuntimeMachine::awaitKey(int ms)
{
    const std::int64_t deadline = clickStartedMs_ + ms;
    while (state_.keybuffer.empty()) {
        const std::int64_t left = deadline - host_.monotonicMs();
        if (left <= 0) return;
        host_.waitForEventsFor(static_cast<int>(left));
    }
}

void runBuiltInProgram(Runtime& runtime, RuntimeState& state, DeviceSounds& sounds, DataEntryDialog& dialog,
                       Host& host, const int& languagebase)
{
    BasicInput input(runtime, state, dialog, languagebase);
    RuntimeMachine machine(runtime, state, sounds, input, host);
    runDiceGame(machine);
}

}  // namespace tarvika
