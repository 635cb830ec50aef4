#include "audio/mix/audio_device.h"
#include "audio/mix/pcm_stream.h"

#include "mix_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace tarvika {
namespace {

using test::firstLoud;
using test::lastLoud;

// A loopback device rendered period by period, as an output would pull it.
struct LoopbackFixture : ::testing::Test {
    std::unique_ptr<AudioDevice> device = AudioDevice::openLoopback();
    std::vector<std::int16_t> left;

    void renderPeriod()
    {
        std::vector<std::int16_t> stereo(AudioDevice::kPeriodFrames * 2);
        device->render(stereo.data(), AudioDevice::kPeriodFrames);
        for (std::size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i]);
    }
    void renderUntil(const std::atomic<bool>& flag)
    {
        for (int i = 0; i < 2000 && !flag; ++i) renderPeriod();
        ASSERT_TRUE(flag) << "never happened";
    }
    void renderMs(int ms)
    {
        for (Frame end = device->rendered() + framesForMs(ms); device->rendered() < end;) renderPeriod();
    }
};

// The draw sound's way: each tone waits for its end, the next begins where it ended.
TEST_F(LoopbackFixture, TonesInARowFollowOnWithoutAGap)
{
    renderMs(7);
    const Frame start = device->rendered();
    for (int tone = 0; tone < 13; ++tone) {
        std::atomic<bool> ended = false;
        const auto id = device->play(test::sineWave(), true, (200.0 + 100 * tone) * 64, 1.0f);
        device->endLoopedAfter(15, [&] { ended = true; });
        renderUntil(ended);
        EXPECT_LT(device->rendered(), start + framesForMs(15) * (tone + 1)) << "the notice came after its frame";
        device->stop(id);
    }
    renderMs(20);
    const Frame nominal = framesForMs(13 * 15);
    EXPECT_LE(firstLoud(left) - start, 2);
    EXPECT_NEAR(double(lastLoud(left) - firstLoud(left) + 1), double(nominal), nominal * 0.005);
    for (Frame i = start; i < start + nominal - 96; i += 48)
        EXPECT_GE(lastLoud(left, i, i + 48), 0) << "a gap at " << (i - start) * 1000 / kMixRate << " ms";
}

// A change to a sounding tone is heard from the frame changes go at; a sound stopped and heard to
// its end is changed no more.
TEST_F(LoopbackFixture, RateGainAndStopAreHeardAtOnceAndNotAfterTheEnd)
{
    const Frame settle = framesForMs(5), span = framesForMs(40);
    const auto peak = [&](Frame from, Frame to) {
        int found = 0;
        for (Frame i = from; i < to; ++i) found = std::max(found, std::abs(int(left[i])));
        return found;
    };
    renderMs(3);
    const auto id = device->play(test::sineWave(), true, 440.0 * 64, 1.0f);
    renderMs(40);

    Frame at = device->rendered();
    device->setRate(id, 880.0 * 64);
    renderMs(40);
    EXPECT_NEAR(test::frequency(left, at - span + settle, at), 440, 5);
    EXPECT_NEAR(test::frequency(left, at + settle, at + span), 880, 5);
    const int full = peak(at + settle, at + span);

    at = device->rendered();
    device->setGain(id, 0.5f);
    renderMs(40);
    EXPECT_NEAR(peak(at + settle, at + span), full / 2, full * 0.05);

    at = device->rendered();
    device->stop(id);
    renderMs(40);
    EXPECT_LT(test::lastLoud(left, at), at + MixedSound::kFadeFrames + 1);
    EXPECT_FALSE(device->sounding(id));
    device->setGain(id, 1.0f);
    device->setRate(id, 440.0 * 64);
    device->stop(id);
    renderMs(20);
    EXPECT_LT(test::lastLoud(left, at), at + MixedSound::kFadeFrames + 1) << "a change woke an ended sound";
}

TEST_F(LoopbackFixture, SoundEndNoticeComesJustBeforeTheEndIsHeard)
{
    renderMs(3);
    std::atomic<bool> ended = false;
    const auto id = device->play(test::sineWave(48000, 8), false, 48000, 1.0f);  // 512 frames
    const Frame end = device->rendered() + 512;
    device->whenEnded(id, [&] { ended = true; });
    renderUntil(ended);
    EXPECT_GE(device->rendered(), end - AudioDevice::kPeriodFrames);
    EXPECT_LE(device->rendered(), end);
    EXPECT_TRUE(device->sounding(id));
    renderPeriod();
    EXPECT_FALSE(device->sounding(id));
}

TEST_F(LoopbackFixture, EmptyToneWaitEndsOnTheClockAndZeroNeverEnds)
{
    std::atomic<bool> ended = false;
    const Frame from = device->rendered();
    EXPECT_EQ(device->endLoopedAfter(0, [&] { ended = true; }), 0u);
    device->endLoopedAfter(50, [&] { ended = true; });
    renderUntil(ended);
    EXPECT_GE(device->rendered(), from + framesForMs(50) - AudioDevice::kPeriodFrames);
}

TEST_F(LoopbackFixture, SpeechMarkComesWhenAllBeforeItIsHeard)
{
    std::vector<std::uint64_t> marks;
    std::atomic<bool> marked = false;
    PcmStream stream(*device, 22050, [&](std::uint64_t tag) {
        marks.push_back(tag);
        marked = true;
    });
    renderMs(10);
    const Frame start = device->rendered();
    stream.push(test::sineSamples(0.2, 440));
    stream.mark(7);
    stream.push(test::sineSamples(0.1, 440));
    stream.mark(8);
    renderUntil(marked);
    EXPECT_EQ(marks, std::vector<std::uint64_t>{7});
    EXPECT_NEAR(double(device->rendered() - start), double(framesForMs(200)), AudioDevice::kPeriodFrames);
    renderMs(150);
    EXPECT_EQ(marks, (std::vector<std::uint64_t>{7, 8}));
    EXPECT_NEAR(double(lastLoud(left) - start), double(framesForMs(300)), 10);

    // A mark with nothing before it comes at once.
    marked = false;
    stream.mark(9);
    renderUntil(marked);
    EXPECT_EQ(marks.back(), 9u);
}

TEST_F(LoopbackFixture, ResetSilencesSpeechAtOnceAndDropsItsMarks)
{
    std::atomic<int> marks = 0;
    PcmStream stream(*device, 22050, [&](std::uint64_t) { ++marks; });
    stream.push(test::sineSamples(1.0, 440));
    stream.mark(1);
    renderMs(100);
    const Frame reset = device->rendered();
    stream.reset();
    renderMs(1100);
    EXPECT_EQ(marks, 0);
    EXPECT_LT(lastLoud(left), reset + MixedSound::kFadeFrames);
    EXPECT_LT(test::largestStep(left, reset - 1, reset + 80), 1200) << "the reset clicks";

    // The stream goes on with what comes next, at once.
    const Frame again = device->rendered();
    stream.push(test::sineSamples(0.1, 440));
    renderMs(20);
    EXPECT_LE(firstLoud(left, again) - again, 2);
}

}  // namespace
}  // namespace tarvika
