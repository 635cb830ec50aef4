#include "audio/pulse/stream_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvika {
namespace {

using namespace std::chrono_literals;

// A watch over a stream that is fed, stalls, rests or is lost as each case says; what it asks for
// is recorded.
struct WatchedStream {
    std::atomic<bool> lost{false};
    std::mutex mutex;
    std::vector<bool> recoveries;  // each one's `reconnect`
    StreamWatch watch{[this] { return lost.load(); },
                      [this](bool reconnect, StreamWatch::Clock::duration) {
                          std::lock_guard lock(mutex);
                          recoveries.push_back(reconnect);
                      }};

    std::vector<bool> seen()
    {
        std::lock_guard lock(mutex);
        return recoveries;
    }
    // Feeds the stream for `time`, as answered requests do.
    void feedFor(std::chrono::milliseconds time)
    {
        for (auto end = StreamWatch::Clock::now() + time; StreamWatch::Clock::now() < end;) {
            watch.progressed();
            std::this_thread::sleep_for(10ms);
        }
    }
    bool eventually(std::size_t count)
    {
        for (int i = 0; i < 300 && seen().size() < count; ++i) std::this_thread::sleep_for(10ms);
        return seen().size() >= count;
    }
};

TEST(StreamWatchTest, AFedOrRestingStreamIsLeftAlone)
{
    WatchedStream stream;
    stream.watch.start();
    stream.feedFor(3 * StreamWatch::kStallAfter);
    stream.watch.setRunning(false);
    std::this_thread::sleep_for(3 * StreamWatch::kStallAfter);
    EXPECT_TRUE(stream.seen().empty());
    // Woken, it counts the quiet from the wake, not from the last request before the rest.
    stream.watch.setRunning(true);
    stream.feedFor(StreamWatch::kStallAfter);
    EXPECT_TRUE(stream.seen().empty());
    stream.watch.stop();
}

TEST(StreamWatchTest, AStalledStreamGetsFreshAudioFirstAndALostOneIsConnectedAnew)
{
    WatchedStream stalled;
    stalled.watch.start();
    const auto reconnected = [&] {
        const std::vector<bool> seen = stalled.seen();
        return std::find(seen.begin(), seen.end(), true) != seen.end();
    };
    for (int i = 0; i < 300 && !reconnected(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(reconnected()) << "a stall that goes on gets a new stream";
    stalled.watch.stop();
    EXPECT_FALSE(stalled.seen().front()) << "a stall is met with fresh audio first";

    WatchedStream lost;
    lost.watch.start();
    lost.lost = true;
    lost.watch.progressed();
    ASSERT_TRUE(lost.eventually(1));
    EXPECT_TRUE(lost.seen().front());
}

}  // namespace
}  // namespace tarvika
