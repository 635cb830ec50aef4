/*
 * Exercises Runtime's printing, key, random number and time functions on a simulated host and a
 * fake speech engine. Printing writes to the screen, pauses for leading punctuation, speaks the
 * rest and returns after the speech has ended. Simulated time thus measures pauses and speech
 * exactly, without real waiting.
 */
#include "fake_engines.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>

namespace tarvika {
namespace {

struct PrintFixture : ::testing::Test {
    PrintFixture()
    {
        // Speech must be allowed and an engine set up and selected before a test prints, or there
        // would be no speech to wait for.
        speechState.voiceallowed = true;
        binding.setup(&engine);
        binding.selectvoice();
    }

    SimHost host;
    test::FakeEngine engine{host};
    SpeechState speechState;
    EngineBinding binding{speechState};
    Speech speech{speechState, host, binding};
    RuntimeState state;
    SoundState sound;
    Runtime runtime{state, sound, speech, host};
};

TEST_F(PrintFixture, PrintShowsTheTextAndWaitsForItsSpeech)
{
    runtime.printtext("Ahoj", 1);
    EXPECT_EQ(state.screen.line(0).substr(0, 4), "Ahoj");
    ASSERT_EQ(engine.texts, std::vector<std::string>{"Ahoj"});
    // Four characters at 10 ms each.
    EXPECT_EQ(host.now(), 40) << "printtext returns when the speech has ended";
    EXPECT_FALSE(speechState.engineSpeaking);
}

TEST_F(PrintFixture, LeadingPunctuationPausesAndIsNotSpoken)
{
    // Marks are counted up to the first character that is neither a blank nor a mark, and the
    // spoken part starts right after the last of them. So ". x" keeps its blank, "  x." has no
    // leading mark and is spoken whole, and a comma further on causes no pause.
    const struct {
        std::string text;
        std::int64_t pauses;
        std::vector<std::string> spoken;
    } cases[] = {
        {"  ..x", 2, {"x"}},
        {". x", 1, {" x"}},
        {",?;.", 4, {}},
        {", hint,", 1, {" hint,"}},
        {"  x.", 0, {"  x."}},
    };
    for (const auto& c : cases) {
        engine.texts.clear();
        const std::int64_t before = host.now();
        state.screencursor = {};
        runtime.printtext(c.text, 1);
        EXPECT_EQ(state.screen.line(0).substr(0, c.text.size()), c.text) << "the screen shows the whole text";
        std::int64_t spokenMs = 0;
        for (const auto& t : c.spoken) spokenMs += 10 * static_cast<std::int64_t>(t.size());
        // Each leading mark costs 300 ms: "  ..x" takes 2 * 300 + 10 = 610 ms.
        EXPECT_EQ(host.now() - before, 300 * c.pauses + spokenMs) << '"' << c.text << '"';
        // An empty rest is handed on but nothing is spoken.
        std::vector<std::string> spoken;
        for (const auto& t : engine.texts)
            if (!t.empty()) spoken.push_back(t);
        EXPECT_EQ(spoken, c.spoken) << '"' << c.text << '"';
    }
}

TEST_F(PrintFixture, EmptyTextOnlyMovesToANewLine)
{
    // A second argument of 0 ends the line after printing; 1 leaves the cursor behind the text.
    runtime.printtext("", 0);
    EXPECT_TRUE(engine.texts.empty());
    EXPECT_EQ(state.screencursor.getrow(), 1);
    EXPECT_EQ(host.now(), 0);
}

TEST_F(PrintFixture, PrintNumberUsesTheRegionalSeparator)
{
    runtime.printnumber(1, 7);
    EXPECT_EQ(state.screen.line(0).substr(0, 2), "7 ");
    // No blank is printed around a number, so the next one joins it directly as "7-2,5".
    EXPECT_EQ(state.screencursor.getcolumn(), 1);
    runtime.printnumber(0, -2.5);
    EXPECT_EQ(state.screen.line(0).substr(0, 5), "7-2,5");
    EXPECT_EQ(engine.texts, (std::vector<std::string>{"7", "-2,5"}));
}

TEST_F(PrintFixture, ResetScreenKeepsTheRowAndTheLines)
{
    // The first call moves on to row 1 and the second leaves the cursor at column 2 there, so the
    // reset has a column to clear and a row to keep.
    runtime.printtext("abc", 0);
    runtime.printtext("de", 1);
    state.inputrest = "rest";
    sound.lastsoundset = 5;
    sound.lastduration = 300;
    runtime.resetscreen();
    EXPECT_EQ(state.screencursor.getcolumn(), 0);
    EXPECT_EQ(state.screencursor.getrow(), 1);
    EXPECT_EQ(state.screen.line(0).substr(0, 3), "abc");
    EXPECT_TRUE(state.inputrest.empty());
    // The remembered sound and duration go back to 1, not to 0.
    EXPECT_EQ(sound.lastsoundset, 1);
    EXPECT_EQ(sound.lastduration, 1);
}

TEST_F(PrintFixture, KeyFetchRunsPendingEventsAndEmptiesTheBuffer)
{
    // The key arrives as a pending event, so basickey must run the events before it looks at the
    // buffer.
    host.post([this] { state.keybuffer = "a"; });
    EXPECT_EQ(runtime.basickey(), "a");
    EXPECT_EQ(runtime.basickey(), "");
}

TEST_F(PrintFixture, RndKeepsTheSecondDrawForZero)
{
    // Nothing has been drawn yet, so the kept value is still 0.
    EXPECT_EQ(runtime.basicrnd(0), 0.0);
    RandomGenerator reference;
    const double first = reference.draw();
    const double second = reference.draw();
    // A positive argument draws twice, returning the first value and keeping the second, which an
    // argument of 0 then repeats without drawing.
    EXPECT_DOUBLE_EQ(runtime.basicrnd(1), first);
    EXPECT_DOUBLE_EQ(runtime.basicrnd(0), second);
    runtime.basicrnd(-1);
    // A negative argument reseeds from the performance counter, and no draw follows, or the state
    // would differ.
    EXPECT_EQ(state.generator.state(), host.performanceCounter());
}

TEST_F(PrintFixture, TimeIsHourMinuteSecondEachFollowedByASpace)
{
    host.setStartTime({9, 5, 7});
    EXPECT_EQ(runtime.basictime(), "09 05 07 ");
    host.setStartTime({23, 59, 59});
    // One second past 23:59:59 must wrap to midnight.
    host.sleepMs(1000);
    EXPECT_EQ(runtime.basictime(), "00 00 00 ");
}

}  // namespace
}  // namespace tarvika
