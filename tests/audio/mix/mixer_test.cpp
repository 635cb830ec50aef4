#include "audio/mix/mixer.h"

#include "mix_fixture.h"

#include <gtest/gtest.h>

namespace tarvika {
namespace {

using test::firstLoud;
using test::lastLoud;
using test::largestStep;

constexpr double kToneRate = 440.0 * 64;
constexpr Frame kFade = MixedSound::kFadeFrames;

// The left channel of frames [from, from + count), rendered in pieces of `piece` frames.
std::vector<std::int16_t> renderLeft(const Mixer& mixer, Frame from, Frame count, Frame piece = 240)
{
    std::vector<std::int16_t> left;
    std::vector<std::int16_t> stereo;
    for (Frame done = 0; done < count; done += piece) {
        const Frame n = std::min(piece, count - done);
        stereo.assign(static_cast<std::size_t>(n) * 2, 0);
        mixer.render(from + done, stereo.data(), static_cast<int>(n));
        for (Frame i = 0; i < n; ++i) left.push_back(stereo[static_cast<std::size_t>(2 * i)]);
    }
    return left;
}

TEST(Mixer, ToneEndsExactlyWhenItsTimeIsUp)
{
    for (int ms : {2, 15, 20, 50, 100}) {
        Mixer mixer;
        const Frame start = 1000, end = start + framesForMs(ms);
        const auto id = mixer.start(start, test::sineWave(), true, kToneRate, 1.0f);
        mixer.sound(id)->endAt(end);
        const auto left = renderLeft(mixer, 0, end + 2000);
        EXPECT_LE(firstLoud(left) - start, 2) << ms << " ms";
        EXPECT_LT(lastLoud(left), end) << ms << " ms: sounds past its end";
        EXPECT_NEAR(double(lastLoud(left) - firstLoud(left) + 1), double(framesForMs(ms)), framesForMs(1)) << ms;
        EXPECT_EQ(mixer.quietFrom(), end);
    }
}

TEST(Mixer, StopFadesFromWhereverTheWaveStands)
{
    // The tone's own largest step between samples, and the cut at a loud sample of it.
    Mixer mixer;
    const auto id = mixer.start(0, test::sineWave(), true, kToneRate, 1.0f);
    const auto before = renderLeft(mixer, 0, 4800);
    const int ownStep = largestStep(before, 0, 4800);
    Frame cut = 2400;
    while (cut < 4800 && std::abs(before[cut]) < 5000) ++cut;
    ASSERT_LT(cut, 4800);
    mixer.sound(id)->stopFrom(cut);
    const auto left = renderLeft(mixer, 0, 4800);
    EXPECT_EQ(std::vector(left.begin(), left.begin() + cut), std::vector(before.begin(), before.begin() + cut))
        << "the stop changed what came before it";
    EXPECT_LE(largestStep(left, cut - 1, cut + kFade + 1), ownStep) << "the stop clicks";
    EXPECT_LT(lastLoud(left), cut + kFade);

    // Speech, cut the same way.
    Mixer speaking;
    speaking.speech().append(0, test::sineSamples(0.2, 500), 22050);
    const auto spoken = renderLeft(speaking, 0, 4800);
    cut = 2400;
    while (cut < 4800 && std::abs(spoken[cut]) < 4000) ++cut;
    ASSERT_LT(cut, 4800);
    speaking.speech().cut(cut);
    const auto cutSpeech = renderLeft(speaking, 0, 9600);
    EXPECT_LE(largestStep(cutSpeech, cut - 1, cut + kFade + 1), largestStep(spoken, 0, 4800) + 1);
    EXPECT_LT(lastLoud(cutSpeech), cut + kFade);
}

TEST(Mixer, MixingAgainGivesTheSameFramesInAnyPieces)
{
    Mixer mixer;
    mixer.start(100, test::sineWave(), true, kToneRate, 0.5f);
    mixer.start(300, test::sineWave(48000, 2), false, 48000 * 1.5, 1.0f);
    mixer.speech().append(50, test::sineSamples(0.05, 300), 22050);
    const auto once = renderLeft(mixer, 0, 4800, 4800);
    EXPECT_EQ(renderLeft(mixer, 0, 4800, 240), once);
    EXPECT_EQ(renderLeft(mixer, 0, 4800, 7), once);
    // A later piece on its own is what it was within the whole.
    const auto tail = renderLeft(mixer, 1234, 1000, 61);
    EXPECT_EQ(tail, std::vector(once.begin() + 1234, once.begin() + 2234));
}

TEST(Mixer, ChangesTakeEffectFromTheirFrame)
{
    Mixer mixer;
    const auto id = mixer.start(0, test::sineWave(), true, 500.0 * 64, 1.0f);
    mixer.sound(id)->setRate(4800, 1000.0 * 64);
    mixer.sound(id)->setGain(9600, 0.5f);
    const auto left = renderLeft(mixer, 0, 14400);
    EXPECT_NEAR(test::frequency(left, 0, 4800), 500, 5);
    EXPECT_NEAR(test::frequency(left, 4800, 9600), 1000, 10);
    // A mono wave sits at the centre of the mix, -3 dB on either side.
    EXPECT_NEAR(*std::max_element(left.begin() + 9700, left.end()), 0.125 * kCentrePan * 32768, 100);

    // A sound played once ends with its wave: 1024 samples at twice their rate.
    const auto once = mixer.start(20000, test::sineWave(), false, 96000, 1.0f);
    EXPECT_EQ(mixer.sound(once)->end(), 20000 + 512);
}

TEST(Mixer, SpeechFollowsOnUntilItHasPlayedOut)
{
    Mixer mixer;
    SpeechTrack& speech = mixer.speech();
    const auto tenth = test::sineSamples(0.1, 440);  // 2205 samples: 4800 frames
    EXPECT_EQ(speech.append(1000, tenth, 22050), 1000);
    EXPECT_EQ(speech.end(), 5800);
    // More samples while the first still play follow on, whatever place they were given.
    EXPECT_LE(speech.append(3000, tenth, 22050), 5800);
    EXPECT_EQ(speech.end(), 10600);
    // After it has played out, speech starts where it is placed.
    EXPECT_EQ(speech.append(20000, tenth, 22050), 20000);
    EXPECT_EQ(speech.end(), 24800);

    const auto left = renderLeft(mixer, 0, 26000);
    EXPECT_LE(firstLoud(left), 1010);
    EXPECT_LT(largestStep(left, 5790, 5810), 1500) << "a seam where the samples joined";
    EXPECT_NEAR(test::frequency(left, 1000, 10600), 440, 2);
    EXPECT_EQ(firstLoud(left, 10620, 20000), -1) << "sound between the runs";
    EXPECT_GE(lastLoud(left), 24700);
}

TEST(Mixer, ForgettingThePastKeepsWhatIsStillMixed)
{
    Mixer mixer;
    mixer.start(0, test::sineWave(), true, kToneRate, 1.0f);
    const auto ended = mixer.start(0, test::sineWave(48000, 1), false, 48000, 1.0f);
    mixer.speech().append(0, test::sineSamples(1.0, 440), 22050);
    const auto whole = renderLeft(mixer, 0, 48000);
    mixer.forgetBefore(24000);
    EXPECT_EQ(mixer.sound(ended), nullptr);
    EXPECT_EQ(renderLeft(mixer, 24000, 24000), std::vector(whole.begin() + 24000, whole.end()));
}

}  // namespace
}  // namespace tarvika
