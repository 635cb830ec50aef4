#pragma once

#include <algorithm>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <span>
#include <vector>

namespace tarvika::test {

// The left channel of everything a PacedRenderer rendered, with questions about where it sounds.
class Recording {
public:
    // Dither leaves the silence of 16-bit output at +-1.
    static constexpr int kThreshold = 64;

    void append(std::span<const std::int16_t> stereo)
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < stereo.size(); i += 2) left_.push_back(stereo[i]);
        grown_.notify_all();
    }

    // Wait until at least `count` frames have been recorded.
    bool waitForFrames(std::int64_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock lock(mutex_);
        return grown_.wait_for(lock, timeout, [&] { return std::int64_t(left_.size()) >= count; });
    }

    std::int64_t frames() const
    {
        std::lock_guard lock(mutex_);
        return static_cast<std::int64_t>(left_.size());
    }

    // The first and last frame in [from, to) louder than the threshold, or -1.
    std::int64_t firstSounding(std::int64_t from = 0, std::int64_t to = INT64_MAX) const
    {
        std::lock_guard lock(mutex_);
        for (std::int64_t i = from; i < end(to); ++i)
            if (loud(i)) return i;
        return -1;
    }

    std::int64_t lastSounding(std::int64_t from = 0, std::int64_t to = INT64_MAX) const
    {
        std::lock_guard lock(mutex_);
        for (std::int64_t i = end(to) - 1; i >= from; --i)
            if (loud(i)) return i;
        return -1;
    }

    // Frames in [from, to) louder than the threshold.
    std::int64_t soundingFrames(std::int64_t from = 0, std::int64_t to = INT64_MAX) const
    {
        std::lock_guard lock(mutex_);
        std::int64_t count = 0;
        for (std::int64_t i = from; i < end(to); ++i) count += loud(i);
        return count;
    }

    double rms(std::int64_t from, std::int64_t to) const
    {
        std::lock_guard lock(mutex_);
        double sum = 0;
        const std::int64_t stop = end(to);
        for (std::int64_t i = from; i < stop; ++i) sum += double(left_[i]) * left_[i];
        return stop > from ? std::sqrt(sum / double(stop - from)) : 0.0;
    }

private:
    std::int64_t end(std::int64_t to) const { return std::min<std::int64_t>(to, left_.size()); }
    bool loud(std::int64_t i) const { return std::abs(left_[static_cast<std::size_t>(i)]) > kThreshold; }

    mutable std::mutex mutex_;
    std::condition_variable grown_;
    std::vector<std::int16_t> left_;
};

}  // namespace tarvika::test
