/*
 * Drives Speech with a fake engine and a fake system voice on a simulated host, whose clock shows
 * how long a call waited. The state decides which of the two speaks: useSystemVoice picks the
 * system voice, otherwise voiceallowed and a selected engine are needed. speaktext waits for the
 * end, speakasync returns at once and stopspeech cuts the speech. The expected times come to 10
 * for each character.
 */
#include "fake_engines.h"
#include "speech/speech.h"

#include <gtest/gtest.h>

namespace tarvika {
namespace {

struct SpeechFixture : ::testing::Test {
    SpeechFixture() { speech.connectSystemVoice(&voice); }

    // setup only hands the engine over; selectvoice makes it the one that speaks, so a test can
    // hold back this step.
    void selectEngine()
    {
        binding.setup(&engine);
        binding.selectvoice();
    }

    SimHost host;
    test::FakeEngine engine{host};
    test::FakeSystemVoice voice{host};
    SpeechState state;
    EngineBinding binding{state};
    Speech speech{state, host, binding};
};

TEST_F(SpeechFixture, EmptyTextReturnsAtOnceWithEitherEngine)
{
    state.voiceallowed = true;
    selectEngine();
    speech.speaktext("");
    state.useSystemVoice = true;
    speech.speaktext("");
    EXPECT_TRUE(engine.texts.empty());
    EXPECT_TRUE(voice.texts.empty());
    EXPECT_EQ(host.now(), 0);
}

TEST_F(SpeechFixture, EngineSpeaksOnlyWhenAllowedAndSelected)
{
    speech.speaktext("one");  // nothing selected, not allowed
    state.voiceallowed = true;
    speech.speaktext("two");  // allowed, still nothing selected
    selectEngine();
    state.voiceallowed = false;
    speech.speaktext("three");
    speech.speakasync("four");
    EXPECT_TRUE(engine.texts.empty());
    EXPECT_EQ(host.now(), 0);

    state.voiceallowed = true;
    speech.speaktext("five");
    EXPECT_EQ(engine.texts, std::vector<std::string>{"five"});
    // Four characters at 10 each; the refused texts before it added nothing.
    EXPECT_EQ(host.now(), 40);
}

TEST_F(SpeechFixture, SystemVoiceSpeaksWhateverVoiceAllowedHolds)
{
    state.useSystemVoice = true;
    // voiceallowed governs the engine only, so turning it off doesn't silence this voice.
    state.voiceallowed = false;
    speech.speaktext("hello");
    EXPECT_EQ(voice.texts, std::vector<std::string>{"hello"});
    EXPECT_EQ(host.now(), 50);
    EXPECT_FALSE(state.systemVoiceSpeaking);
}

TEST_F(SpeechFixture, KeyPressDuringSpeechStopsItAndTheWaitEnds)
{
    for (bool systemVoice : {false, true}) {
        state = {};
        state.voiceallowed = true;
        state.useSystemVoice = systemVoice;
        selectEngine();
        const std::int64_t start = host.now();
        // The text would take 10000, so a wait of 100 can only come from this event, run while
        // speaktext waits.
        host.schedule(start + 100, [this] { speech.stopspeech(); });
        speech.speaktext(std::string(1000, 'x'));
        EXPECT_EQ(host.now() - start, 100) << (systemVoice ? "system voice" : "engine");
    }
    EXPECT_EQ(engine.resets, 1);
    EXPECT_EQ(voice.purges, 1);
}

TEST_F(SpeechFixture, StopWithIdleEngineMakesNoCallButTheSystemVoiceAlwaysPurges)
{
    state.voiceallowed = true;
    selectEngine();
    speech.stopspeech();
    EXPECT_EQ(engine.resets, 0);
    state.useSystemVoice = true;
    speech.stopspeech();
    EXPECT_EQ(voice.purges, 1);
}

TEST_F(SpeechFixture, AsyncTextsQueueInOrderAndAnEarlierEndEndsALaterWait)
{
    state.useSystemVoice = true;
    speech.speakasync("first");
    speech.speakasync("second");
    EXPECT_EQ(host.now(), 0);
    host.processEvents();
    // The first text has started, so its end can still arrive while the third is waited for.
    EXPECT_TRUE(state.systemVoiceSpeaking);
    speech.speaktext("third");
    EXPECT_FALSE(state.systemVoiceSpeaking);
    EXPECT_EQ(voice.texts, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(SpeechFixture, EngineWaitLastsUntilAudioStop)
{
    state.voiceallowed = true;
    selectEngine();
    speech.speakasync("abc");
    speech.speakasync("de");
    speech.speaktext("f");
    EXPECT_EQ(engine.texts, (std::vector<std::string>{"abc", "de", "f"}));
    // Six characters in three texts: the wait covers the queued ones too, not just the f, which
    // alone would take 10.
    EXPECT_EQ(host.now(), 60);
}

TEST_F(SpeechFixture, SystemVoiceWithoutConnectionIsAnError)
{
    speech.connectSystemVoice(nullptr);
    state.useSystemVoice = true;
    EXPECT_THROW(speech.speaktext("x"), std::runtime_error);
    // A flag left set by the failure would make the program believe that a voice still speaks.
    EXPECT_FALSE(state.systemVoiceSpeaking);
}

TEST(EngineBinding, SelectsTheFirstVoiceAndSetsEngineReady)
{
    SimHost host;
    SpeechState state;
    EngineBinding binding(state);
    // No engine yet, then one that is not available, then a working one: engineready turns true
    // only for the last.
    binding.selectvoice();
    EXPECT_FALSE(state.engineready);

    test::FakeEngine unavailable(host);
    unavailable.isAvailable = false;
    binding.setup(&unavailable);
    binding.selectvoice();
    EXPECT_FALSE(state.engineready);
    EXPECT_FALSE(binding.engineSelected());

    test::FakeEngine engine(host);
    binding.setup(&engine);
    binding.selectvoice();
    EXPECT_EQ(engine.selectedVoice, 0);
    EXPECT_TRUE(state.engineready);
    EXPECT_TRUE(binding.engineSelected());
}

}  // namespace
}  // namespace tarvika
