#include "audio/openal/pcm_stream.h"

#include "audio/openal/audio_device.h"
#include "audio/openal/paced_renderer.h"
#include "audio/openal/recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tarvika {
namespace {

using namespace std::chrono_literals;

constexpr int kRate = 22050;
constexpr int kOutRate = 48000;
constexpr double kPeak = 12000;

std::vector<std::int16_t> tone(double seconds, double hz = 440)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(kPeak * std::sin(2 * std::numbers::pi * hz * double(i) / kRate));
    return samples;
}

std::int64_t outFrames(double seconds)
{
    return static_cast<std::int64_t>(seconds * kOutRate);
}

// Each reported mark with the number of frames rendered when it was reported.
class MarkLog {
public:
    void add(std::uint64_t tag, std::int64_t frame)
    {
        std::lock_guard lock(mutex_);
        entries_.push_back({tag, frame});
        changed_.notify_all();
    }
    bool waitForCount(std::size_t count, std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return entries_.size() >= count; });
    }
    std::vector<std::pair<std::uint64_t, std::int64_t>> entries() const
    {
        std::lock_guard lock(mutex_);
        return entries_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<std::uint64_t, std::int64_t>> entries_;
};

class PcmStreamTest : public ::testing::Test {
protected:
    std::unique_ptr<AudioDevice> device = AudioDevice::openLoopback(kOutRate);
    test::Recording recording;
    MarkLog marks;
    std::unique_ptr<PacedRenderer> renderer;
    PcmStream stream{*device, kRate, [this](std::uint64_t tag) { marks.add(tag, renderer->framesRendered()); }};

    void SetUp() override
    {
        renderer = std::make_unique<PacedRenderer>(
            *device, [this](std::span<const std::int16_t> period, std::int64_t) { recording.append(period); });
    }
    void TearDown() override { renderer.reset(); }

    // Record until `seconds` more of output exist.
    void renderFor(double seconds) { ASSERT_TRUE(recording.waitForFrames(recording.frames() + outFrames(seconds))); }
};

TEST_F(PcmStreamTest, MarkIsReportedWhenTheAudioBeforeItHasPlayed)
{
    stream.push(tone(0.5));
    stream.mark(1);
    ASSERT_TRUE(marks.waitForCount(1));
    renderFor(0.1);

    const std::int64_t first = recording.firstSounding();
    const std::int64_t last = recording.lastSounding();
    ASSERT_GE(first, 0);
    EXPECT_NEAR(double(last - first) / kOutRate, 0.5, 0.01);
    const std::int64_t reported = marks.entries()[0].second;
    // The output runs a millisecond behind the mixer (the limiter's look-ahead).
    EXPECT_GE(reported, last - outFrames(0.002));
    EXPECT_LE(reported, last + outFrames(0.05));
}

TEST_F(PcmStreamTest, MarksFollowTheirAudioInOrder)
{
    stream.mark(1);
    ASSERT_TRUE(marks.waitForCount(1, 100ms)) << "a mark on an idle stream is reported at once";
    stream.push(tone(0.2));
    stream.mark(2);
    stream.push(tone(0.3, 660));
    stream.mark(3);
    ASSERT_TRUE(marks.waitForCount(3));

    const auto entries = marks.entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].first, 1u);
    EXPECT_EQ(entries[1].first, 2u);
    EXPECT_EQ(entries[2].first, 3u);
    EXPECT_NEAR(double(entries[2].second - entries[1].second) / kOutRate, 0.3, 0.03);
}

TEST_F(PcmStreamTest, ResetFadesOutWithinOnePeriodAndDropsMarks)
{
    stream.push(tone(2.0));
    stream.mark(7);
    renderFor(0.3);
    ASSERT_GE(recording.firstSounding(), 0);

    stream.reset();
    renderFor(0.3);
    // Counted from the first mix that had the reset in it, whenever this thread got to run.
    const std::int64_t resetAt = device->cutTookEffectAt();
    ASSERT_GE(resetAt, 0);

    const std::int64_t last = recording.lastSounding(resetAt);
    const std::int64_t allowed = device->periodFrames() + outFrames(0.005);
    EXPECT_LE(last - resetAt, allowed);
    // A fade, not a cut: the last millisecond before silence is already quiet.
    double tail = 0;
    for (std::int64_t i = last - outFrames(0.001); i <= last && last > 0; ++i)
        tail = std::max(tail, recording.rms(i, i + 1));
    EXPECT_LT(tail, kPeak / 4);
    EXPECT_TRUE(marks.entries().empty());

    stream.push(tone(0.2));
    stream.mark(8);
    ASSERT_TRUE(marks.waitForCount(1));
    EXPECT_EQ(marks.entries()[0].first, 8u);
    EXPECT_GT(recording.soundingFrames(resetAt + allowed), outFrames(0.18));
}

TEST_F(PcmStreamTest, AudioPushedAfterTheSourceRanDryIsPlayedOnce)
{
    // Chunks pushed slower than they play leave the source dry between them.
    const auto chunk = tone(0.01);
    for (int i = 0; i < 20; ++i) {
        stream.push(chunk);
        std::this_thread::sleep_for(15ms);
    }
    stream.mark(1);
    ASSERT_TRUE(marks.waitForCount(1));
    stream.push(tone(0.3));
    stream.mark(2);
    ASSERT_TRUE(marks.waitForCount(2));
    renderFor(0.05);

    EXPECT_NEAR(double(recording.soundingFrames()) / kOutRate, 0.5, 0.02);
}

}  // namespace
}  // namespace tarvika
