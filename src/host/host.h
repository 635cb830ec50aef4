#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tarvika {

struct LocalTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Everything the core needs of the outside world's event loop and clocks.
// One thread drives the core; only post() may be called from other threads.
class Host {
public:
    virtual ~Host() = default;

    // Handle every event that is pending now, then return.
    virtual void processEvents() = 0;
    // Sleep until at least one event arrives, then handle everything pending.
    virtual void waitForEvents() = 0;
    // As waitForEvents, but wake after `ms` milliseconds at the latest.
    virtual void waitForEventsFor(int ms) = 0;
    // As waitForEventsFor, but user input (keys, mouse) stays queued, in its order, for a later
    // wait; timers, posted notices and the accessibility bus are still served.
    virtual void waitForNonInputEventsFor(int ms) = 0;
    // True while a wait of the core is handling events: a handler running now returns into it.
    virtual bool insideWait() const { return false; }
    // Thread-safe: run fn on the core's thread from within event processing.
    virtual void post(std::function<void()> fn) = 0;
    // Pause for a while without taking input: keys stay queued, in order, for a later wait. A host
    // with an event loop keeps serving its other events meanwhile.
    virtual void sleepMs(int ms) = 0;

    virtual LocalTime localTime() = 0;
    // Milliseconds of a steady clock, for deadlines.
    virtual std::int64_t monotonicMs() = 0;
    // Low 32 bits of a free-running high-resolution counter (seeds the generator).
    virtual std::uint32_t performanceCounter() = 0;
    // The user's regional decimal separator.
    virtual char decimalSeparator() = 0;

    // The application's error box.
    virtual void showError(const std::string& cp1250Text) = 0;
    // A plain message box (informational).
    virtual void showMessage(const std::string& cp1250Text) = 0;
};

// Wait until `flag` falls: one pass at once, then sleep in the event loop while it is still set.
template <typename Flag>
void waitWhile(Host& host, const Flag& flag)
{
    host.processEvents();
    while (flag) host.waitForEvents();
}

}  // namespace tarvika
