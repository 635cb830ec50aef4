#include "speech/speechd/speechd_voice.h"
#include "speech/speechd/ssml.h"

#include "test_host.h"
#include "speech/speech.h"
#include "speech_daemons.h"

#include <gtest/gtest.h>

#include <thread>

namespace tarvika {
namespace {

using namespace std::chrono_literals;

TEST(Ssml, PlainTextIsEscapedMarkupIsNot)
{
    EXPECT_EQ(plainTextAsSsml("a < b & c > d"), "<speak>a &lt; b &amp; c &gt; d</speak>");
    EXPECT_EQ(markupAsSsml("<emphasis>a</emphasis>"), "<speak><emphasis>a</emphasis></speak>");
}

TEST(SpeechdVoiceWithoutService, ConnectingFails)
{
    const auto folder = std::filesystem::temp_directory_path() / ("tarvika_nospeechd_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    ::unsetenv("SPEECHD_ADDRESS");
    test::TestHost host;
    EXPECT_THROW(SpeechdVoice(host, false), std::runtime_error);
    std::filesystem::remove_all(folder);
}

class Log final : public SystemVoiceListener {
public:
    void StartStream() override { events.push_back("start"); }
    void EndStream() override { events.push_back("end"); }
    std::size_t ends() const { return std::size_t(std::count(events.begin(), events.end(), "end")); }
    std::vector<std::string> events;
};

class SpeechdVoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!daemons.ready()) GTEST_SKIP() << "speech-dispatcher could not be started";
        voice = std::make_unique<SpeechdVoice>(host, false);
    }

    bool waitForEnds(std::size_t count, std::chrono::milliseconds timeout = 15s)
    {
        return host.runUntil([&] { return log.ends() >= count; }, timeout);
    }

    test::SpeechDaemons daemons;
    test::TestHost host;
    Log log;
    std::unique_ptr<SpeechdVoice> voice;
};

// Windows-1250: "Dobrý deň, ako sa máš?"
const std::string kSlovak = "Dobr\xFD de\xF2, ako sa m\xE1\x9A?";

std::string longText()
{
    std::string text;
    for (int i = 0; i < 40; ++i) text += kSlovak + " ";
    return text;
}

TEST_F(SpeechdVoiceTest, EveryTextHasAStartAndAnEndMarkupAndBlanksToo)
{
    voice->setListener(&log);
    voice->speak(kSlovak);
    voice->speakMarkup("a");
    voice->speak(" ");
    ASSERT_TRUE(waitForEnds(3)) << testing::PrintToString(log.events);
    EXPECT_EQ(log.events.front(), "start");
    EXPECT_EQ(log.events.back(), "end");
}

TEST_F(SpeechdVoiceTest, PurgeEndsTheSpokenAndTheQueuedTexts)
{
    voice->setListener(&log);
    voice->speak(longText());
    voice->speak(longText());
    ASSERT_TRUE(host.runUntil([&] { return !log.events.empty(); }, 10s));
    voice->purge();
    // Both texts would last over a minute.
    ASSERT_TRUE(waitForEnds(2, 20s)) << testing::PrintToString(log.events);
}

TEST_F(SpeechdVoiceTest, KeyPressDuringSpeaktextEndsTheWaitOnTheCancelNotice)
{
    SpeechState state;
    state.usesapi5 = true;
    EngineBinding engine(state);
    Speech speech(state, host, engine);
    speech.connectSystemVoice(voice.get());

    // A key press arrives as an event once the speech has begun.
    std::thread key([&] {
        std::this_thread::sleep_for(1500ms);
        host.post([&] { speech.stopspeech(); });
    });
    const auto before = std::chrono::steady_clock::now();
    speech.speaktext(longText());
    const auto waited = std::chrono::steady_clock::now() - before;
    key.join();
    EXPECT_FALSE(state.sapi5speaking);
    EXPECT_LT(waited, 20s) << "the text would last over half a minute";
}

}  // namespace
}  // namespace tarvika
