#include "speech/espeak/espeak_engine.h"

#include "audio/mix/audio_device.h"
#include "audio/mix/paced_renderer.h"
#include "recording.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <thread>

namespace tarvika {
namespace {

using namespace std::chrono_literals;

constexpr int kOutRate = 48000;
// Windows-1250: "Dobrý deň, ako sa máš?"
const std::string kSlovak = "Dobr\xFD de\xF2, ako sa m\xE1\x9A?";
const std::string kShort = "jeden dva";
const std::string kLong = "Toto je dlh\xFD text, ktor\xFD bude preru\x9A" "en\xFD sk\xF4r, ne\xBE dozn\xED.";

std::int64_t frames(double seconds)
{
    return static_cast<std::int64_t>(seconds * kOutRate);
}

class NoticeLog final : public TtsNotifySink {
public:
    void AudioStart() override { add("start"); }
    void AudioStop() override { add("stop"); }

    const PacedRenderer* renderer = nullptr;
    std::vector<std::string> kinds;
    std::vector<std::int64_t> at;  // frames rendered when the notice was handled

    std::size_t stops() const { return std::size_t(std::count(kinds.begin(), kinds.end(), "stop")); }

private:
    void add(const char* kind)
    {
        kinds.push_back(kind);
        at.push_back(renderer ? renderer->framesRendered() : 0);
    }
};

struct Span {
    std::int64_t first = -1;
    std::int64_t last = -1;
    double seconds() const { return double(last - first) / kOutRate; }
};

class EspeakEngineTest : public ::testing::Test {
protected:
    std::unique_ptr<AudioDevice> device = AudioDevice::openLoopback();
    test::TestHost host;
    test::Recording recording;
    std::unique_ptr<PacedRenderer> renderer;
    NoticeLog notices;
    EspeakEngine engine{host, device.get()};

    void SetUp() override
    {
        ASSERT_TRUE(engine.available());
        engine.registerSink(&notices);
        renderer = std::make_unique<PacedRenderer>(
            *device, [this](std::span<const std::int16_t> period, std::int64_t) { recording.append(period); });
        notices.renderer = renderer.get();
    }
    void TearDown() override
    {
        notices.renderer = nullptr;
        renderer.reset();
    }

    bool waitForStops(std::size_t count, std::chrono::milliseconds timeout = 15s)
    {
        return host.runUntil([&] { return notices.stops() >= count; }, timeout);
    }

    void renderFor(double seconds) { ASSERT_TRUE(recording.waitForFrames(recording.frames() + frames(seconds))); }

    // Handle events until sound appears after `from`; returns its frame or -1.
    std::int64_t waitForSound(std::int64_t from)
    {
        for (int i = 0; i < 100 && recording.firstSounding(from) < 0; ++i) {
            renderFor(0.02);
            host.processEvents();
        }
        return recording.firstSounding(from);
    }

    // Speak a text to its AudioStop; the sounding part of what was rendered meanwhile.
    Span speak(const std::string& text)
    {
        const std::int64_t from = recording.frames();
        const std::size_t stops = notices.stops();
        engine.textData(text);
        EXPECT_TRUE(waitForStops(stops + 1));
        renderFor(0.01);
        return {recording.firstSounding(from), recording.lastSounding(from)};
    }
};

TEST_F(EspeakEngineTest, SpeaksSlovakBetweenAudioStartAndAudioStop)
{
    engine.textData(kSlovak);
    host.processEvents();
    EXPECT_EQ(notices.kinds, std::vector<std::string>{"start"}) << "AudioStart comes with the first pass";

    ASSERT_TRUE(waitForStops(1));
    renderFor(0.01);
    EXPECT_EQ(notices.kinds, (std::vector<std::string>{"start", "stop"}));
    const Span span{recording.firstSounding(), recording.lastSounding()};
    ASSERT_GE(span.first, 0);
    EXPECT_GT(recording.soundingFrames(), frames(0.3));
    const std::int64_t stopAt = notices.at[1];
    // A notice comes one period ahead of its frame, so what follows can be placed right after it.
    EXPECT_GE(stopAt, span.last - device->periodFrames() - frames(0.002)) << "AudioStop before the speech ended";
    EXPECT_LE(stopAt, span.last + frames(0.3)) << "AudioStop long after the speech ended";
}

TEST_F(EspeakEngineTest, QueuedTextsAreSpokenInOrderBeforeAudioStop)
{
    const Span first = speak(kSlovak);
    const Span second = speak(kShort);
    ASSERT_GE(first.first, 0);
    ASSERT_GE(second.first, 0);

    // The second text is queued while the first is playing, and spoken more quietly.
    const std::int64_t from = recording.frames();
    engine.textData(kSlovak);
    ASSERT_GE(waitForSound(from), 0);
    engine.inject("\\Vol=16384\\");
    engine.textData(kShort);
    ASSERT_TRUE(waitForStops(3));
    renderFor(0.01);

    EXPECT_EQ(notices.kinds, (std::vector<std::string>{"start", "stop", "start", "stop", "start", "stop"}));
    const Span both{recording.firstSounding(from), recording.lastSounding(from)};
    EXPECT_GE(both.seconds(), first.seconds() + second.seconds() - 0.02);
    EXPECT_LE(both.seconds(), first.seconds() + second.seconds() + 1.0);
    const double loud = recording.rms(both.first, both.first + (first.last - first.first));
    const double quiet = recording.rms(both.last - (second.last - second.first), both.last);
    EXPECT_GT(loud, 1.5 * quiet) << "the texts were not spoken in the order given";
}

TEST_F(EspeakEngineTest, AudioResetSilencesWithinOnePeriodAndPostsAudioStop)
{
    const std::int64_t from = recording.frames();
    engine.textData(kLong);
    ASSERT_GE(waitForSound(from), 0);
    renderFor(0.2);

    // Counted in rendered frames from the call, whenever this thread got to run: the reset
    // takes effect from the next frame the renderer mixes.
    const std::int64_t resetAt = device->rendered();
    engine.audioReset();
    ASSERT_TRUE(waitForStops(1, 1s));
    renderFor(0.3);
    EXPECT_EQ(notices.kinds, (std::vector<std::string>{"start", "stop"}));
    EXPECT_LE(recording.lastSounding(resetAt) - resetAt, device->periodFrames() + MixedSound::kFadeFrames);

    // A text given right after a reset is spoken, and its notices follow the reset's AudioStop.
    engine.textData(kLong);
    renderFor(0.2);
    engine.audioReset();
    const std::int64_t before = recording.frames();
    engine.textData(kShort);
    ASSERT_TRUE(waitForStops(3));
    renderFor(0.01);
    EXPECT_EQ(notices.kinds, (std::vector<std::string>{"start", "stop", "start", "stop", "start", "stop"}));
    EXPECT_GT(recording.soundingFrames(before), frames(0.2));
}

TEST_F(EspeakEngineTest, ResetWhileIdleAndEmptyTextsPostNothing)
{
    engine.audioReset();
    engine.textData("");
    engine.textData(std::string("\0jeden", 6));
    host.runUntil([] { return false; }, 100ms);
    EXPECT_TRUE(notices.kinds.empty());

    engine.textData(" ");
    ASSERT_TRUE(waitForStops(1, 2s)) << "a text with nothing to say still ends";
    EXPECT_EQ(notices.kinds, (std::vector<std::string>{"start", "stop"}));

    // At volume 0 a text is all silence: nothing of it is played, but it starts and ends.
    engine.volumeSet(0);
    engine.textData(kShort);
    ASSERT_TRUE(waitForStops(2, 2s));
    EXPECT_EQ(notices.kinds, (std::vector<std::string>{"start", "stop", "start", "stop"}));
}

// On a device that nobody renders meanwhile, each text is placed at the frame the device stands
// at: what comes out shows where the engine's own speech begins.
TEST(EspeakEngineOnset, SpeechBeginsWithoutTheEnginesLeadingSilence)
{
    auto device = AudioDevice::openLoopback();
    test::TestHost host;
    EspeakEngine engine(host, device.get());
    ASSERT_TRUE(engine.available());
    // Letter names that open on a voiceless stop: espeak-ng renders its closure as silence.
    for (const char* text : {"k", "t", "p", "c", "q", "a", "Dobr\xFD de\xF2"}) {
        const Frame from = device->rendered();
        engine.textData(text);
        for (int i = 0; i < 400 && device->quietFrom() <= from; ++i) std::this_thread::sleep_for(5ms);
        ASSERT_GT(device->quietFrom(), from) << text << ": nothing to play";
        std::vector<std::int16_t> stereo(frames(0.5) * 2);
        device->render(stereo.data(), static_cast<int>(frames(0.5)));
        std::int64_t first = -1;
        for (std::size_t i = 0; i < stereo.size() && first < 0; i += 2)
            if (std::abs(stereo[i]) > test::Recording::kThreshold) first = std::int64_t(i / 2);
        EXPECT_GE(first, 0) << text;
        EXPECT_LE(first, frames(0.002)) << text << ": silence before the speech";
        engine.audioReset();
        host.processEvents();
    }
}

TEST_F(EspeakEngineTest, VoicesStartWithSlovakThenCzechAndCanBeSelected)
{
    const auto names = engine.voices();
    ASSERT_GT(names.size(), 2u);
    EXPECT_EQ(names[0], "Slovak");
    EXPECT_EQ(names[1], "Czech");
    for (const std::string& name : names) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_EQ(lower.find("mbrola"), std::string::npos) << name;
    }
    EXPECT_THROW(engine.select(names.size()), std::runtime_error);

    engine.textData(kShort);
    engine.select(1);  // waits for the queued text's synthesis, which keeps its voice
    const Span czech = speak(kShort);
    EXPECT_EQ(notices.kinds, (std::vector<std::string>{"start", "stop"})) << "the texts were spoken as one run";
    EXPECT_GE(czech.first, 0);
    engine.select(0);
}

// A text in a language the chosen voice does not speak is read by espeak-ng's voice of that
// language, at the speed the user chose; a text in the chosen voice's language keeps that voice.
TEST_F(EspeakEngineTest, EachTextIsReadWithTheRulesOfItsLanguageAtTheChosenSpeed)
{
    const std::string english = "Thank you, the weather is rather nice although it is Thursday.";
    const auto names = engine.voices();
    const auto british = std::find(names.begin(), names.end(), "English (Great Britain)");
    ASSERT_NE(british, names.end());
    engine.speedSet(250);

    engine.setLanguage("en");
    const Span asEnglish = speak(english);
    engine.setLanguage("sk");
    const Span bySlovakRules = speak(english);
    engine.select(static_cast<std::size_t>(british - names.begin()));
    engine.setLanguage("");
    const Span byTheEnglishVoice = speak(english);
    engine.setLanguage("en");  // the chosen voice speaks it: no switch
    const Span again = speak(english);
    engine.select(0);

    // The same voice at the same speed takes the same time, give or take a period or two of the mix.
    ASSERT_GT(asEnglish.seconds(), 0);
    EXPECT_NEAR(asEnglish.seconds(), byTheEnglishVoice.seconds(), 0.05);
    EXPECT_NEAR(again.seconds(), byTheEnglishVoice.seconds(), 0.05);
    EXPECT_GT(std::abs(bySlovakRules.seconds() - asEnglish.seconds()), 0.2);
    std::uint32_t speed = 0;
    engine.speedGet(speed);
    EXPECT_EQ(speed, 250u);
}

TEST_F(EspeakEngineTest, ProbingWithZeroAndAllOnesFindsTheRanges)
{
    std::uint32_t speed = 0;
    ASSERT_TRUE(engine.speedGet(speed));
    std::uint32_t low = 0, high = 0;
    engine.speedSet(0);
    engine.speedGet(low);
    engine.speedSet(0xFFFFFFFF);
    engine.speedGet(high);
    engine.speedSet(speed);
    EXPECT_EQ(low, 80u);
    EXPECT_EQ(high, 450u);
    engine.speedGet(low);
    EXPECT_EQ(low, speed);

    std::uint16_t pitch = 0, pitchLow = 1, pitchHigh = 0;
    ASSERT_TRUE(engine.pitchGet(pitch));
    engine.pitchSet(0);
    engine.pitchGet(pitchLow);
    engine.pitchSet(0xFFFF);
    engine.pitchGet(pitchHigh);
    EXPECT_EQ(pitchLow, 0u);
    EXPECT_EQ(pitchHigh, 99u);

    std::uint32_t volume = 0;
    ASSERT_TRUE(engine.volumeGet(volume));
    EXPECT_EQ((volume >> 8) & 0xFF, 128u) << "espeak-ng's normal volume is half of the range";
    engine.volumeSet(0);
    engine.volumeGet(low);
    engine.volumeSet(0xFFFFFFFF);
    engine.volumeGet(high);
    EXPECT_EQ(low, 0u);
    EXPECT_EQ(high, 0xFFFFu);
}

TEST_F(EspeakEngineTest, InjectedTagsSetTheAttributes)
{
    struct Case {
        const char* tag;
        std::uint32_t speed, pitch, volume;
    };
    const Case cases[] = {
        {"\\Spd=200\\", 200, 50, 0x8000},
        {"\\Pit=70\\", 200, 70, 0x8000},
        {"\\Vol=51200\\", 200, 70, 51200},
        {"\\spd=1000\\\\PIT=5\\", 450, 5, 51200},
        {"\\Spd=\\ \\Pit=7 \\Rate=100\\", 450, 5, 51200},
    };
    for (const Case& c : cases) {
        engine.inject(c.tag);
        std::uint32_t speed = 0, volume = 0;
        std::uint16_t pitch = 0;
        engine.speedGet(speed);
        engine.pitchGet(pitch);
        engine.volumeGet(volume);
        EXPECT_EQ(speed, c.speed) << c.tag;
        EXPECT_EQ(pitch, c.pitch) << c.tag;
        EXPECT_EQ(volume, c.volume) << c.tag;
    }
}

TEST_F(EspeakEngineTest, InjectedSpeedChangesHowLongTheTextTakes)
{
    engine.inject("\\Spd=80\\");
    const Span slow = speak(kSlovak);
    engine.inject("\\Spd=200\\");
    const Span fast = speak(kSlovak);
    ASSERT_GT(slow.seconds(), 0);
    EXPECT_LT(fast.seconds(), 0.6 * slow.seconds());
    EXPECT_GT(fast.seconds(), 0.25 * slow.seconds());
}

TEST_F(EspeakEngineTest, OnlyOneEngineAtATime)
{
    {
        EspeakEngine second(host, device.get());
        EXPECT_FALSE(second.available());
        EXPECT_TRUE(second.voices().empty());
        std::uint32_t speed = 0;
        EXPECT_FALSE(second.speedGet(speed));
    }
    EXPECT_GE(speak(kShort).first, 0) << "the first engine still speaks";
}

// Without audio the engine is available all the same, since espeak-ng and its voices are
// installed, and silent: a text gives no notices. The voice and the speed chosen meanwhile speak
// once a device is attached.
TEST(EspeakEngineWithoutDevice, IsAvailableSilentAndSpeaksOnceAttached)
{
    test::TestHost host;
    NoticeLog notices;
    auto device = AudioDevice::openLoopback();  // opened late, but outliving the engine
    EspeakEngine engine(host, nullptr);
    ASSERT_TRUE(engine.available());
    ASSERT_EQ(engine.voices().size(), EspeakEngine::installedVoices().size());
    engine.registerSink(&notices);
    engine.select(1);
    EXPECT_TRUE(engine.speedSet(EspeakEngine::kMaxSpeed));
    engine.textData(kShort);
    engine.audioReset();
    host.processEvents();
    EXPECT_TRUE(notices.kinds.empty());

    engine.attach(*device);
    ASSERT_TRUE(engine.attached());
    std::uint32_t speed = 0;
    ASSERT_TRUE(engine.speedGet(speed));
    EXPECT_EQ(speed, EspeakEngine::kMaxSpeed);
    engine.textData(kShort);
    std::vector<std::int16_t> period(static_cast<std::size_t>(device->periodFrames()) * 2);
    std::int16_t loudest = 0;
    for (int i = 0; i < 2000 && notices.stops() == 0; ++i) {
        if (device->quietFrom() <= device->rendered()) std::this_thread::sleep_for(1ms);
        device->render(period.data(), device->periodFrames());
        loudest = std::max(loudest, *std::max_element(period.begin(), period.end()));
        host.processEvents();
    }
    EXPECT_GT(loudest, test::Recording::kThreshold) << "the text was not heard";
    EXPECT_EQ(notices.kinds, (std::vector<std::string>{"start", "stop"}));
}

}  // namespace
}  // namespace tarvika
