/*
 * Tests SpeechdVoice against a real speech-dispatcher that the fixture starts for each test. A
 * test speaks, then runs the host until the listener has seen enough ends or the time is up. Some
 * tests use the voice alone; others put Speech on top, to see that a key press or a dead service
 * ends the wait in speaktext. The first two tests need no service: one checks the markup, the
 * other that connecting fails.
 */
#include "speech/speechd/speechd_voice.h"
#include "speech/speechd/ssml.h"

#include "test_host.h"
#include "speech/speech.h"
#include "speech_daemons.h"

#include <gtest/gtest.h>

#include <csignal>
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
    // A new runtime folder holds no service socket, and with SPEECHD_ADDRESS unset no other
    // address is given to connect to.
    const auto folder = std::filesystem::temp_directory_path() / ("tarvika_nospeechd_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    ::unsetenv("SPEECHD_ADDRESS");
    test::TestHost host;
    EXPECT_THROW(SpeechdVoice(host, false), std::runtime_error);
    std::filesystem::remove_all(folder);
}

// Records the notices in the order they come, with the times of the latest start and end, so that
// a test can count them and measure how long a text lasted.
class Log final : public SystemVoiceListener {
public:
    void StartStream() override
    {
        events.push_back("start");
        lastStart = std::chrono::steady_clock::now();
    }
    void EndStream() override
    {
        events.push_back("end");
        lastEnd = std::chrono::steady_clock::now();
    }
    void ConnectionLost(const LocalText& reason) override { events.push_back("lost: " + inEnglish(reason)); }
    std::size_t ends() const { return count("end"); }
    std::size_t count(const std::string& event) const
    {
        return std::size_t(std::count(events.begin(), events.end(), event));
    }
    std::size_t losses() const
    {
        return std::size_t(std::count_if(events.begin(), events.end(), [](const std::string& e) {
            return e.rfind("lost: ", 0) == 0;
        }));
    }
    std::vector<std::string> events;
    std::chrono::steady_clock::time_point lastStart, lastEnd;
};

class SpeechdVoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so voice stays null, and the test body is not run.
        if (!daemons.ready()) GTEST_SKIP() << "speech-dispatcher could not be started";
        voice = std::make_unique<SpeechdVoice>(host, false);
    }

    // Counts the ends since the start of the test, not since the call; the result is false when
    // the time runs out.
    bool waitForEnds(std::size_t count, std::chrono::milliseconds timeout = 15s)
    {
        return host.runUntil([&] { return log.ends() >= count; }, timeout);
    }

    // Members go in reverse order: the voice first, while its listener, the host and the service
    // are still there.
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
    // Three calls, three ends: the blank text must give an end too, or a caller waiting for it
    // would hang.
    ASSERT_TRUE(waitForEnds(3)) << testing::PrintToString(log.events);
    EXPECT_EQ(log.events.front(), "start");
    EXPECT_EQ(log.events.back(), "end");
}

TEST_F(SpeechdVoiceTest, PurgeEndsTheSpokenAndTheQueuedTexts)
{
    voice->setListener(&log);
    voice->speak(longText());
    voice->speak(longText());
    // Waits for the first notice, so that the purge meets one text being spoken and one queued.
    ASSERT_TRUE(host.runUntil([&] { return !log.events.empty(); }, 10s));
    voice->purge();
    // Both texts would last over a minute.
    ASSERT_TRUE(waitForEnds(2, 20s)) << testing::PrintToString(log.events);
}

TEST_F(SpeechdVoiceTest, KeyPressDuringSpeaktextEndsTheWaitOnTheCancelNotice)
{
    SpeechState state;
    state.useSystemVoice = true;
    EngineBinding engine(state);
    Speech speech(state, host, engine);
    speech.connectSystemVoice(voice.get());

    // A key press arrives as an event once the speech has begun.
    std::thread key([&] {
        std::this_thread::sleep_for(1500ms);
        // Posted to the host, so stopspeech runs on the thread that waits in speaktext and not on
        // this one.
        host.post([&] { speech.stopspeech(); });
    });
    const auto before = std::chrono::steady_clock::now();
    speech.speaktext(longText());
    const auto waited = std::chrono::steady_clock::now() - before;
    // The thread holds references to this test's locals and must end before they go.
    key.join();
    EXPECT_FALSE(state.systemVoiceSpeaking);
    EXPECT_LT(waited, 20s) << "the text would last over half a minute";
}

// The game's title, Windows-1250: "hra kalun. keď chceš kódy napíš otazník."
const std::string kTitle = "hra kalun. ke\xEF ch\xE7e\x9A k\xF3\x64y nap\xED\x9A otazn\xEDk.";

TEST_F(SpeechdVoiceTest, TheLanguageSetDecidesTheRulesTheTextIsReadWith)
{
    voice->setListener(&log);
    // Gives the seconds from start to end of one reading. The ends counted so far are taken first,
    // so the wait is for this text alone.
    auto spokenFor = [&](const std::string& language) {
        voice->setLanguage(language);
        const std::size_t ends = log.ends();
        voice->speak(kTitle);
        EXPECT_TRUE(waitForEnds(ends + 1)) << language;
        return std::chrono::duration<double>(log.lastEnd - log.lastStart).count();
    };
    const double english = spokenFor("en");
    const double slovak = spokenFor("sk");
    // Read with English rules the title lasts about 3.3 s, with Slovak ones about 2.5 s.
    EXPECT_LT(slovak, english * 0.9) << "Slovak " << slovak << " s, English " << english << " s";
}

TEST_F(SpeechdVoiceTest, AServiceKilledMidTextIsReportedOnceAndNothingWaitsOrFailsAfterIt)
{
    SpeechState state;
    state.useSystemVoice = true;
    EngineBinding engine(state);
    Speech speech(state, host, engine);
    struct Watcher final : SystemVoiceLoss {
        void systemVoiceLost(const LocalText& reason) override { details.push_back(inEnglish(reason)); }
        std::vector<std::string> details;
    } watcher;
    speech.watchSystemVoice(&watcher);
    speech.connectSystemVoice(voice.get());

    std::thread killer([&] {
        std::this_thread::sleep_for(1500ms);
        ::kill(daemons.speechdPid(), SIGKILL);
    });
    const auto before = std::chrono::steady_clock::now();
    speech.speaktext(longText());
    const auto waited = std::chrono::steady_clock::now() - before;
    killer.join();
    EXPECT_LT(waited, 10s) << "the text would last over half a minute";
    EXPECT_FALSE(state.systemVoiceSpeaking);
    // The loss is passed on to the watcher once, and Speech no longer counts the voice as
    // connected.
    ASSERT_EQ(watcher.details.size(), 1u);
    EXPECT_NE(watcher.details[0].find("speech-dispatcher"), std::string::npos) << watcher.details[0];
    EXPECT_FALSE(speech.systemVoiceConnected());

    // The lost voice takes further calls without an error, a wait or a second report.
    voice->speak(kSlovak);
    voice->purge();
    // The condition never holds, so this runs the host for the full 300 ms and gives a second
    // report time to show up.
    host.runUntil([] { return false; }, 300ms);
    EXPECT_EQ(watcher.details.size(), 1u);
    const auto closing = std::chrono::steady_clock::now();
    // Closing must not wait for an answer from the dead service.
    voice.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - closing, 500ms);
}

TEST_F(SpeechdVoiceTest, AServiceThatHangsNeverHoldsUpTheCaller)
{
    voice->setListener(&log);
    // Taken once and kept, as SIGCONT below must reach the same process that was stopped.
    const pid_t daemon = daemons.speechdPid();
    ::kill(daemon, SIGSTOP);
    const auto before = std::chrono::steady_clock::now();
    voice->speak(kSlovak);
    voice->purge();
    voice->speak(kSlovak);
    voice.reset();  // cancels and closes, giving up on an answer after about a second
    const auto took = std::chrono::steady_clock::now() - before;
    ::kill(daemon, SIGCONT);
    EXPECT_LT(took, 2500ms);
}

}  // namespace
}  // namespace tarvika
