#pragma once

#include "host/host.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tarvika {

// A host on simulated time: events are ordered by time, waiting jumps the clock to the next
// event, sleeping advances it. Runs whole programs deterministically and at once.
class SimHost final : public Host {
public:
    void processEvents() override;
    // Throws std::logic_error when nothing is ahead: the simulated program would wait forever.
    void waitForEvents() override;
    // Jumps to the next event or by `ms`, whichever comes first.
    void waitForEventsFor(int ms) override;
    // Every simulated event may be input, so none is served: the clock moves on by `ms`.
    void waitForNonInputEventsFor(int ms) override { sleepMs(ms); }
    void post(std::function<void()> fn) override;
    void sleepMs(int ms) override;

    LocalTime localTime() override;
    std::int64_t monotonicMs() override { return now(); }
    std::uint32_t performanceCounter() override;
    char decimalSeparator() override { return decimalSeparator_; }

    void showError(const std::string& cp1250Text) override;
    void showMessage(const std::string& cp1250Text) override;

    // Run fn at the simulated time atMs (events at the same time keep their order).
    void schedule(std::int64_t atMs, std::function<void()> fn);
    std::int64_t now() const;

    void setStartTime(const LocalTime& time) { startTime_ = time; }
    const std::vector<std::string>& errors() const { return errors_; }
    const std::vector<std::string>& messages() const { return messages_; }

private:
    bool runDue();

    mutable std::mutex mutex_;
    std::multimap<std::int64_t, std::function<void()>> events_;
    std::int64_t now_ = 0;
    char decimalSeparator_ = ',';
    LocalTime startTime_{12, 0, 0};
    std::vector<std::string> errors_;
    std::vector<std::string> messages_;
};

}  // namespace tarvika
