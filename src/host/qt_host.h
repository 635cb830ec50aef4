#pragma once

#include "host/host.h"
#include "host/qt_held_input.h"
#include "host/qt_message_boxes.h"

#include <QEventLoop>

#include <functional>
#include <memory>

namespace tarvika {

// The host on Qt's event loop: waits sleep in the loop until an event arrives. The waits that take
// no input (sleeps included) still serve timers, posted notices, D-Bus and the accessibility bus,
// so a screen reader that calls into the program is answered at once.
class QtHost final : public Host {
public:
    QtHost();
    ~QtHost() override;

    void processEvents() override;
    void waitForEvents() override;
    void waitForEventsFor(int ms) override;
    void waitForNonInputEventsFor(int ms) override;
    bool insideWait() const override { return depth_ > 0; }
    void post(std::function<void()> fn) override;
    // Sleeps in the event loop; keys stay queued, in order, for the next wait that takes them.
    void sleepMs(int ms) override;

    LocalTime localTime() override;
    std::int64_t monotonicMs() override;
    std::uint32_t performanceCounter() override;
    char decimalSeparator() override;

    void showError(const std::string& cp1250Text) override;
    void showMessage(const std::string& cp1250Text) override;

    // The program's message boxes: where they belong, when they may appear, who hears them.
    QtMessageBoxes& messageBoxes() { return boxes_; }

private:
    // Handles events as `flags` say, counted as a wait while it runs; `ms` < 0: what is pending
    // (waiting for it when the flags say so), 0: what is pending now, > 0: waiting at most so long.
    void handle(QEventLoop::ProcessEventsFlags flags, int ms);
    // Runs a wait that takes no input, and lets the input it held back go afterwards.
    void withoutInput(const std::function<void()>& wait);

    std::unique_ptr<HeldInput> heldInput_;
    QtMessageBoxes boxes_;
    int depth_ = 0;  // waits on the stack
};

}  // namespace tarvika
