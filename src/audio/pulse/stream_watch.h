#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace tarvika {

// Makes sure the mix never stops while the output runs: looks every half stall period whether the
// stream still asks for audio, and calls `recover` when it has not asked for kStallAfter or was lost.
//
// Threads: a thread of its own, started by start() and ended by stop() (from the owner's thread).
// progressed() runs on any thread; setRunning() on any thread, with the mainloop's lock held or not
// (the watch's own lock is taken after it). `recover` runs on the watch thread without its lock.
class StreamWatch {
public:
    using Clock = std::chrono::steady_clock;
    // `reconnect`: fresh audio did not help, or the stream was lost; `quiet`: since the last request.
    using Recover = std::function<void(bool reconnect, Clock::duration quiet)>;

    StreamWatch(std::function<bool()> lost, Recover recover);
    ~StreamWatch();
    StreamWatch(const StreamWatch&) = delete;
    StreamWatch& operator=(const StreamWatch&) = delete;

    void start();
    void stop();
    // The stream asked for audio (or the mix went on without one).
    void progressed() { ++progress_; }
    // Watching stops while the output rests, and goes on when it runs again.
    void setRunning(bool running);

    // How long the running stream may go without asking for audio before it is set going again.
    static constexpr std::chrono::milliseconds kStallAfter{200};
    // Once per look: a stream that asked since the last look is fine.
    static constexpr auto kLook = kStallAfter / 2;

private:
    enum class State { Running, Resting, Stopping };
    void run();

    const std::function<bool()> lost_;
    const Recover recover_;
    std::atomic<std::uint64_t> progress_{0};

    std::mutex mutex_;
    std::condition_variable wake_;
    State state_ = State::Running;
    std::thread thread_;
};

}  // namespace tarvika
