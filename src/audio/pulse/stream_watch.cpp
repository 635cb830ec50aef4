#include "audio/pulse/stream_watch.h"

namespace tarvika {

StreamWatch::StreamWatch(std::function<bool()> lost, Recover recover)
    : lost_(std::move(lost)), recover_(std::move(recover))
{
}

StreamWatch::~StreamWatch()
{
    stop();
}

void StreamWatch::start()
{
    thread_ = std::thread([this] { run(); });
}

void StreamWatch::stop()
{
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        state_ = State::Stopping;
    }
    wake_.notify_all();
    thread_.join();
}

void StreamWatch::setRunning(bool running)
{
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Stopping) state_ = running ? State::Running : State::Resting;
    }
    wake_.notify_all();
}

void StreamWatch::run()
{
    std::unique_lock lock(mutex_);
    std::uint64_t seen = progress_;
    Clock::time_point progressAt = Clock::now();
    while (state_ != State::Stopping) {
        if (state_ == State::Resting) {
            wake_.wait(lock, [&] { return state_ != State::Resting; });
            seen = progress_;
            progressAt = Clock::now();
            continue;
        }
        wake_.wait_for(lock, kLook);
        if (state_ != State::Running) continue;
        const auto now = Clock::now();
        const bool lost = lost_();
        if (progress_ != seen && !lost) {
            seen = progress_;
            progressAt = now;
            continue;
        }
        const auto quiet = now - progressAt;
        if (!lost && quiet < kStallAfter) continue;
        lock.unlock();
        // Fresh audio first; a stream that still does not ask after that is connected anew.
        recover_(lost || quiet >= 2 * kStallAfter, quiet);
        lock.lock();
        if (progress_ != seen) {
            seen = progress_;
            progressAt = Clock::now();
        }
    }
}

}  // namespace tarvika
