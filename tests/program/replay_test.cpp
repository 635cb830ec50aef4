#include "game_world.h"

#include "host/sim_host.h"
#include "input/keys/virtual_keys.h"
#include "program/runtime_machine.h"
#include "tone_log_port.h"

#include <gtest/gtest.h>

namespace tarvika {
namespace {

using test::click;
using test::playGame;
using test::print;

TEST(Replay, ScriptLinesAndKeys)
{
    std::istringstream in("key a\r\n\nkey  \nkey Enter\nkey Up\nkey ж\nkey ?\ninput Jiří, \"x\"\ninput\ncancel\n");
    const std::vector<replay::Step> steps = replay::parseScript(in);
    ASSERT_EQ(steps.size(), 9u);
    const std::string keys[] = {"a", " ", "\r", "\x81", std::string(1, '\0'), "?"};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(steps[i].kind, replay::Step::Kind::Key);
        EXPECT_EQ(steps[i].text, keys[i]) << i;
    }
    EXPECT_EQ(steps[6].text, "Ji\xf8\xed, \"x\"");
    EXPECT_EQ(steps[7].kind, replay::Step::Kind::Input);
    EXPECT_EQ(steps[7].text, "");
    EXPECT_EQ(steps[8].kind, replay::Step::Kind::Cancel);

    for (const char* bad : {"key ab\n", "key\n", "press a\n", "Input x\n"}) {
        std::istringstream wrong(bad);
        EXPECT_THROW(replay::parseScript(wrong), replay::ScriptError) << bad;
    }
}

TEST(Replay, SeedAndTimeArguments)
{
    EXPECT_EQ(replay::parseSeed("4294967297"), 1u);
    EXPECT_EQ(replay::parseSeed("-1"), 4294967295u);
    EXPECT_EQ(replay::parseSeed("123456789012345678901234567890"), 1312754386u);
    EXPECT_FALSE(replay::parseSeed("12x"));
    EXPECT_FALSE(replay::parseSeed("-"));
    const auto time = replay::parseTime("9:5:07");
    ASSERT_TRUE(time);
    EXPECT_EQ(time->hour, 9);
    EXPECT_EQ(time->minute, 5);
    EXPECT_EQ(time->second, 7);
    for (const char* bad : {"9:5", "123:00:00", "24:00:00", "9:60:00", "9:00:00 ", "a:00:00"})
        EXPECT_FALSE(replay::parseTime(bad)) << bad;
}

TEST(Replay, ARunEndsWhereTheScriptHasNoStep)
{
    // At a name prompt the dialog's opening is written before the end.
    const test::GameRun names = playGame("key x\nkey 2\n");
    EXPECT_TRUE(names.hasRun({R"({"ev":"print","text":"","mode":0})", R"({"ev":"input","mode":0})",
                              R"({"ev":"end","why":"script"})"}));
    // A key step where the dialog opens ends the run too.
    EXPECT_EQ(playGame("key x\nkey 2\nkey a\n").reason, replay::EndReason::Script);
    // The first key fetch of a run finds nothing; the key goes to the first fetch of the wait.
    const test::GameRun title = playGame("key 1\n");
    EXPECT_TRUE(title.hasRun({click(19), click(9), print(";napíš kolkí hráči budú hrať.", 0)}));
}

TEST(Replay, KeysThatAreNoCommandAreIgnoredAtAPrompt)
{
    for (const char* key : {"key ж\n", "key Enter\n", "key Up\n", "key F2\n"}) {
        const test::GameRun run = playGame(std::string("key x\n") + key + "key 1\n");
        EXPECT_EQ(run.count(print(";hraj!", 0)), 1) << key;
    }
}

// A move count that VAL cannot read, even one it would refuse as a hexadecimal number, counts as 0:
// the game resumes instead of ending every Start with an error.
TEST(Replay, ADamagedMoveCountResumesAsZero)
{
    for (const char* moves : {"%G", "%", "-%", "x"}) {
        const test::GameRun run = playGame("", 0, {12, 0, 0}, test::savedGame(3, 13, 15, 14, 15, moves, " ", " "));
        EXPECT_EQ(run.reason, replay::EndReason::Script) << moves;
        EXPECT_TRUE(run.inOrder({print("hra pokračuje ťahom číslo", 1), print("0", 1), print(".", 0),
                                 print("hráš proťi počitaču.", 0)}))
            << moves << "\n" << run.text();
    }
}

TEST(Replay, SoundsAreWrittenAsCalled)
{
    const test::GameRun run = playGame("key s\n");
    EXPECT_TRUE(run.hasRun({R"({"ev":"sound","tones":[0],"set":10,"ms":200})",
                            R"({"ev":"sound","tones":[700],"set":1,"ms":70})",
                            R"({"ev":"sound","tones":[900],"set":10,"ms":70})",
                            R"({"ev":"sound","tones":[1100],"set":10,"ms":70})",
                            R"({"ev":"sound","tones":[0],"set":10,"ms":200})", print("počet spotrebovaných ťahov", 1)}));
}

// The key wait sleeps in the event loop when a click takes no time, and wakes for a key.
TEST(RuntimeMachine, KeyWaitsSleepAndEscapeHeldStopsAProgram)
{
    SimHost host;
    RuntimeState state;
    SoundState sound;
    SpeechState speechState;
    EngineBinding engine{speechState};
    Speech speech{speechState, host, engine};
    Runtime runtime{state, sound, speech, host};
    WaveList waves;
    struct NoTimer final : ToneTimer {
        void setOnTick(std::function<void()>) override {}
        void start(int) override {}
        void stop() override {}
    } timer;
    DeviceSounds sounds(sound, waves, timer, host);
    struct NoDialog final : DataEntryDialog {
        std::optional<std::string> askLine(const std::string&) override { return std::nullopt; }
    } dialog;
    const int languagebase = 2000;
    KeyStateTable held;
    RuntimeMachine machine(runtime, state, sounds, dialog, host, languagebase, {nullptr, &held});

    machine.click(9);
    machine.awaitKey(70);
    EXPECT_EQ(host.now(), 70);

    host.schedule(100, [&] { state.keybuffer = "k"; });
    int clicks = 0;
    std::string key;
    while (key.empty()) {
        machine.click(9);
        ++clicks;
        key = machine.key();
        if (key.empty()) machine.awaitKey(70);
    }
    EXPECT_EQ(key, "k");
    EXPECT_EQ(host.now(), 100) << "taken when it arrived";
    EXPECT_EQ(clicks, 2);

    // Without clicks, a loop that asks for a key again and again sleeps between the empty answers.
    const std::int64_t start = host.now();
    for (int i = 0; i < 10; ++i) {
        if (machine.key().empty()) machine.awaitKey(20);
    }
    EXPECT_EQ(host.now() - start, 200);

    // Escape held for a second stops a user's program; a shorter press does not. A beep says
    // that the second is reached, while the key is still held.
    test::ToneLogPort port;
    waves.load({{"beep", false, 0, {}}}, &port);
    EXPECT_FALSE(machine.breakRequested());
    held.press(vk::Escape, 9);
    EXPECT_FALSE(machine.breakRequested());
    host.sleepMs(999);
    EXPECT_FALSE(machine.breakRequested());
    held.release(vk::Escape, 9);
    host.sleepMs(10);
    EXPECT_FALSE(machine.breakRequested());
    held.press(vk::Escape, 9);
    EXPECT_FALSE(machine.breakRequested());
    host.sleepMs(1000);
    EXPECT_TRUE(port.tones.empty()) << "no beep before the second";
    // The break comes once the key is let go: its repeats would cut the message that follows.
    const std::int64_t heldUntil = host.now() + 300;
    std::size_t beepsWhileHeld = 0;
    host.schedule(heldUntil, [&] {
        beepsWhileHeld = port.tones.size();
        held.release(vk::Escape, 9);
    });
    EXPECT_TRUE(machine.breakRequested());
    EXPECT_EQ(host.now(), heldUntil);
    EXPECT_EQ(beepsWhileHeld, 1u);
    EXPECT_EQ(port.tones.size(), 1u);
}

}  // namespace
}  // namespace tarvika
