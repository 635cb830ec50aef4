/*
 * Runs callbacks on a simulated clock that moves only when a wait or a sleep advances it. The
 * waiting methods first set now_, then let processEvents() run what has become due, in order of
 * time. The mutex guards the event map and the clock.
 */
#include "host/sim_host.h"

#include <algorithm>
#include <stdexcept>

namespace tarvika {

bool SimHost::runDue()
{
    std::function<void()> fn;
    {
        std::lock_guard lock(mutex_);
        const auto next = events_.begin();
        if (next == events_.end() || next->first > now_) return false;
        fn = std::move(next->second);
        events_.erase(next);
    }
    // Called after the lock is released, because fn may call post(), schedule() or now(), which
    // take the same non-recursive mutex.
    fn();
    return true;
}

void SimHost::processEvents()
{
    while (runDue()) {
    }
}

void SimHost::waitForEvents()
{
    {
        std::lock_guard lock(mutex_);
        if (events_.empty()) throw std::logic_error("simulated host: waiting with no event ahead");
        // The clock never goes back: an event set for 50 when it is already 80 runs at 80.
        if (events_.begin()->first > now_) now_ = events_.begin()->first;
    }
    processEvents();
}

void SimHost::waitForEventsFor(int ms)
{
    {
        std::lock_guard lock(mutex_);
        const std::int64_t deadline = now_ + (ms > 0 ? ms : 0);
        const std::int64_t next = events_.empty() ? deadline : events_.begin()->first;
        // From 100 with `ms` 50, an event at 120 stops the clock at 120, one at 200 lets it reach
        // 150, and an overdue one at 90 leaves it at 100.
        now_ = std::max(now_, std::min(next, deadline));
    }
    processEvents();
}

void SimHost::post(std::function<void()> fn)
{
    std::lock_guard lock(mutex_);
    events_.emplace(now_, std::move(fn));
}

void SimHost::schedule(std::int64_t atMs, std::function<void()> fn)
{
    std::lock_guard lock(mutex_);
    events_.emplace(atMs, std::move(fn));
}

void SimHost::sleepMs(int ms)
{
    std::lock_guard lock(mutex_);
    if (ms > 0) now_ += ms;
}

std::int64_t SimHost::now() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

LocalTime SimHost::localTime()
{
    const std::int64_t seconds = startTime_.hour * 3600 + startTime_.minute * 60 + startTime_.second + now() / 1000;
    // Wraps at midnight: a start at 23:59:50 plus 15 seconds is 86405, which gives 0:00:05.
    const auto ofDay = static_cast<int>(seconds % 86400);
    return {ofDay / 3600, ofDay / 60 % 60, ofDay % 60};
}

std::uint32_t SimHost::performanceCounter()
{
    // Counts 10000 per simulated millisecond and wraps to 0 after about 429 seconds.
    return static_cast<std::uint32_t>(now() * 10000);
}

void SimHost::showError(const std::string& cp1250Text)
{
    errors_.push_back(cp1250Text);
}

void SimHost::showMessage(const std::string& cp1250Text)
{
    messages_.push_back(cp1250Text);
}

}  // namespace tarvika
