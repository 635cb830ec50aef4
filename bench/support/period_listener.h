#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <span>

namespace tarvika::bench {

// Watches the periods a loopback device renders: where sound was last heard, and whether the
// latest period sounded. Fed on the renderer's thread, read on others.
class PeriodListener {
public:
    static constexpr int kThreshold = 64;  // above the dither of 16-bit silence

    void onPeriod(std::span<const std::int16_t> stereo, std::int64_t firstFrame)
    {
        std::int64_t last = -1;
        for (std::size_t i = 0; i < stereo.size(); ++i)
            if (std::abs(int(stereo[i])) > kThreshold) last = firstFrame + std::int64_t(i / 2);
        std::lock_guard lock(mutex_);
        if (last >= 0) lastSounding_ = last;
        latestLoud_ = last >= 0;
        rendered_ = firstFrame + std::int64_t(stereo.size() / 2);
        changed_.notify_all();
    }
    std::int64_t lastSounding()
    {
        std::lock_guard lock(mutex_);
        return lastSounding_;
    }
    void waitForLoudPeriod()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return latestLoud_; });
    }
    void waitUntilRendered(std::int64_t frames)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return rendered_ >= frames; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t lastSounding_ = -1;
    std::int64_t rendered_ = 0;
    bool latestLoud_ = false;
};

}  // namespace tarvika::bench
