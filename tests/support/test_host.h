/*
 * Queues posted functions under a mutex and runs them on the thread that calls processEvents or a
 * wait. A post from another thread appends and wakes the waiters, which see the queue filled, let
 * go of the mutex and hand over to processEvents. Time and sleeps are those of the real clock, and
 * error and message texts are collected for tests to check.
 */
#pragma once

#include "host/host.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvika::test {

// A Host whose events are the functions posted to it, run by processEvents on the caller's thread.
class TestHost final : public Host {
public:
    void processEvents() override
    {
        for (;;) {
            std::function<void()> fn;
            {
                // The lock ends before fn runs, because fn may itself post and the mutex is not
                // recursive; what it posts is run in this same loop.
                std::lock_guard lock(mutex_);
                if (queue_.empty()) return;
                fn = std::move(queue_.front());
                queue_.pop_front();
            }
            fn();
        }
    }

    void waitForEvents() override
    {
        {
            std::unique_lock lock(mutex_);
            // The predicate lets a function posted before the wait through at once and ignores
            // spurious wakeups.
            posted_.wait(lock, [this] { return !queue_.empty(); });
        }
        processEvents();
    }

    void waitForEventsFor(int ms) override
    {
        {
            std::unique_lock lock(mutex_);
            posted_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !queue_.empty(); });
        }
        processEvents();
    }

    // Its events are engine notices, none of them input.
    void waitForNonInputEventsFor(int ms) override { waitForEventsFor(ms); }

    void post(std::function<void()> fn) override
    {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(fn));
        }
        posted_.notify_all();
    }

    // Handle events until `done` holds or `timeout` passes; returns `done()`.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
    {
        // One deadline for the whole call, so a wakeup does not start the timeout afresh.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        processEvents();
        while (!done()) {
            std::unique_lock lock(mutex_);
            // Nothing was posted in time, but done may depend on more than the queue, so it is
            // asked once more.
            if (!posted_.wait_until(lock, deadline, [this] { return !queue_.empty(); })) return done();
            // processEvents locks the same mutex and would deadlock if it were still held here.
            lock.unlock();
            processEvents();
        }
        return true;
    }

    void sleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    LocalTime localTime() override { return {}; }
    std::int64_t monotonicMs() override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::uint32_t performanceCounter() override { return 0; }
    char decimalSeparator() override { return '.'; }
    void showError(const std::string& text) override { errors.push_back(text); }
    void showMessage(const std::string& text) override { messages.push_back(text); }

    std::vector<std::string> errors;
    std::vector<std::string> messages;

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> queue_;
};

}  // namespace tarvika::test
