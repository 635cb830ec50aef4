// The dice game written in BASIC (examples/kalun.bas) against the built-in one: for the same seed,
// time, memory image and script, the replay transcripts and the memory left behind are the same.

#include "replay_run.h"

#include <gtest/gtest.h>

#include <random>

namespace tarvika {
namespace {

// A script that plays a game on: against the computer or, with names typed (some too long, some
// cancelled), two players; mostly throws and moves, now and then a command. A new game goes on
// against the computer, so that no name prompt meets a key.
std::string randomScript(std::mt19937& random, int steps)
{
    static const char* const keys[] = {"k", "k", "k", "a", "a", "a", "b", "b", "b", "z", "s",
                                       "x", "Enter", "A", "1", "?", "p", "e", "n"};
    std::uniform_int_distribution<int> pick(0, 999);
    std::string script = "key x\n";
    if (pick(random) < 400) {
        script += "key 2\n";
        for (int player = 0; player < 2; ++player) {
            for (;;) {
                const int kind = pick(random) % 10;
                if (kind == 0) {
                    script += "cancel\n";
                    break;
                }
                if (kind == 1) {
                    script += "input\n";
                    break;
                }
                std::string name;
                const int length = 1 + pick(random) % 9;
                for (int c = 0; c < length; ++c) name += static_cast<char>('a' + pick(random) % 26);
                script += "input " + name + "\n";
                if (length <= 7) break;
            }
        }
    } else {
        script += "key 1\n";
    }
    for (int i = 0; i < steps; ++i) {
        std::size_t k = static_cast<std::size_t>(pick(random)) % std::size(keys);
        // The game's ends ("e" saves and ends, "n" starts anew) are rarer than the rest.
        if ((keys[k][0] == 'n' || keys[k][0] == 'e' || keys[k][0] == 'p') && pick(random) % 10 != 0) k = 0;
        script += std::string("key ") + keys[k] + "\n";
        if (keys[k][0] == 'n') script += "key 1\n";
    }
    return script;
}

TEST(DiceProgram, TheBasicGameSaysAndDoesWhatTheBuiltInOneDoes)
{
    std::mt19937 random(20240521);
    int finished = 0;
    int resumed = 0;
    RamImage previous;
    for (int game = 0; game < 150; ++game) {
        replay::Settings builtIn;
        builtIn.seed = random();
        builtIn.time = {static_cast<int>(random() % 24), static_cast<int>(random() % 60), 0};
        replay::Settings basic = builtIn;
        basic.program = std::string(TARVIKA_EXAMPLES) + "/kalun.bas";

        // Every other game goes on from the memory the one before it left.
        RamImage image;
        if (game % 2 == 1) image = previous;
        if (image.basicpeek(262) != 0 && image.basicpeek(262) != 48) ++resumed;

        const std::string script = randomScript(random, 300);
        const test::ReplayRun expected = test::replayRun(builtIn, script, image);
        const test::ReplayRun actual = test::replayRun(basic, script, image);
        ASSERT_EQ(actual.text(), expected.text()) << "game " << game << "\n" << script;
        EXPECT_EQ(actual.image.bytes(), expected.image.bytes()) << "game " << game;
        if (expected.reason == replay::EndReason::Program) ++finished;
        previous = expected.image;
    }
    // The scripts reach the game's ends and its resumption, not only its first prompts.
    EXPECT_GT(finished, 30);
    EXPECT_GT(resumed, 10);
}

}  // namespace
}  // namespace tarvika
