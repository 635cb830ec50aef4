#include "game_world.h"

#include <gtest/gtest.h>

namespace tarvika {
namespace {

using test::click;
using test::GameRun;
using test::playGame;
using test::print;
using test::repeated;
using test::savedGame;

const std::string kInputOpens = R"({"ev":"input","mode":0})";
const std::string kBeep = R"({"ev":"beep"})";
const std::string kScriptEnds = R"({"ev":"end","why":"script"})";
const std::string kProgramEnds = R"({"ev":"end","why":"program"})";
// Phase 0, positions 0, moves "0", names of one blank; the other bytes of a zero image stay 0.
const std::string kClearedSave =
    R"({"ev":"saved","hex":"30303030303130000000000031200000000000000000003120000000000000000000"})";
const std::string kNoSave =
    R"({"ev":"saved","hex":"00000000000000000000000000000000000000000000000000000000000000000000"})";
const std::string kPersonPlays = "key x\nkey 1\n";
const std::string kTwoPlay = "key x\nkey 2\ninput Jan\ninput Eva\n";

int sounds(const GameRun& run, const std::string& setAndMs)
{
    return static_cast<int>(run.count(R"(],"set":)" + setAndMs + "}"));
}

TEST(DiceGame, GreetingFollowsTheHour)
{
    const struct {
        LocalTime time;
        const char* greeting;
    } cases[] = {
        {{8, 59, 0}, "dobré ráno;"}, {{9, 0, 0}, "dobrý ďeň;"},    {{17, 59, 0}, "dobrý ďeň;"},
        {{18, 0, 0}, "dobrý večer;"}, {{2, 59, 0}, "dobrý večer;"}, {{3, 0, 0}, "dobré ráno;"},
    };
    for (const auto& c : cases) EXPECT_EQ(playGame("", 0, c.time).events.front(), print(c.greeting, 0)) << c.greeting;
}

TEST(DiceGame, WithoutASavedGameTheTitleWaitsForAnyKey)
{
    // A fresh memory image (phase byte 0) and one whose game has ended (phase byte "0") alike.
    RamImage ended;
    ended.basicpoke(262, '0');
    for (const RamImage& image : {RamImage{}, ended}) {
        const GameRun run = playGame("", 0, {12, 0, 0}, image);
        EXPECT_EQ(run.count("hra pokračuje"), 0);
        // Ten rattle rounds at start-up, where the die shows 3.
        EXPECT_EQ(run.count(click(13)), 10);
        EXPECT_TRUE(run.hasRun({print("hra kalun. keď chceš kódy napíš otazník.", 0),
                                R"({"ev":"speak","text":"hra kalun. keď chceš kódy napíš otazník."})", click(19),
                                click(9), kScriptEnds}))
            << run.text();
    }
}

TEST(DiceGame, ComputerWinsAWholeGame)
{
    const GameRun run = playGame(kPersonPlays + repeated("key k\nkey a\nkey b\n", 200));
    ASSERT_EQ(run.reason, replay::EndReason::Program) << run.text();
    EXPECT_TRUE(run.inOrder({print("hra končí. ", 1), print("som", 1), print(" víťaz. bolo použitých", 1),
                            print("103", 1), print("ťahov.", 0)}))
        << run.text();
    // The prompts fall silent as the game goes on; the clicks stay.
    EXPECT_EQ(run.count(print(";hoď kocku.", 0)), 2);
    EXPECT_EQ(run.count(print(";ktorou figurkou chceš hrať?", 0)), 3);
    EXPECT_EQ(run.count(print("hodil ", 1)), 8);
    EXPECT_EQ(run.count(print(";hraj!", 0)), 103);
    EXPECT_EQ(sounds(run, "1,\"ms\":225"), 1) << "the fanfare";
    EXPECT_EQ(sounds(run, "3,\"ms\":25"), 70) << "the closing sweep";
    EXPECT_EQ(run.events.end()[-2], kProgramEnds);
    EXPECT_EQ(run.events.back(), kClearedSave);
}

TEST(DiceGame, PersonWinsAResumedGame)
{
    // The person's piece a on 13 reaches 14 with a throw of 1 (seed 0) and locks side 2.
    const GameRun run = playGame("key k\nkey a\n", 0, {12, 0, 0}, savedGame(3, 13, 15, 14, 15, "20", " ", " "));
    EXPECT_TRUE(run.inOrder({print("hra pokračuje ťahom číslo", 1), print("20", 1), print(".", 0)})) << run.text();
    EXPECT_EQ(run.count(print("hráš proťi počitaču.", 0)), 1);
    EXPECT_TRUE(run.inOrder({print("hra končí. ", 1), print("si", 1), print(" víťaz. bolo použitých", 1),
                            print("21", 1), print("ťahov.", 0)}))
        << run.text();
    // The second digit of the old move count "20" stays where the shorter "0" does not reach.
    EXPECT_EQ(run.events.back(),
              R"({"ev":"saved","hex":"30303030303130300000000031200000000000000000003120000000000000000000"})");
}

TEST(DiceGame, TwoPlayersPlayToADraw)
{
    const GameRun run = playGame(kTwoPlay + repeated("key k\nkey a\nkey b\n", 300), 71);
    ASSERT_EQ(run.reason, replay::EndReason::Program) << run.text();
    EXPECT_TRUE(run.inOrder({print("hra končí remízou. bolo použitých", 1), print("43", 1), print("ťahov.", 0)}));
    EXPECT_EQ(sounds(run, "3,\"ms\":15"), 8 * 13) << "the draw sound";
    EXPECT_EQ(run.count(print(";Jan, hraj!", 0)), 43);
    EXPECT_EQ(run.events.back(), kClearedSave);
}

TEST(DiceGame, PlayerTwoWinsByLockingBothPieces)
{
    const GameRun run = playGame("key k\nkey a\n", 0, {12, 0, 0}, savedGame(2, 1, 3, 1, 2, "7", ";Jan, ", ";Eva, "));
    EXPECT_TRUE(run.inOrder({print("hrajú: ", 1), print(";Jan, ", 1), print(" a ", 1), print(";Eva, ", 0)}));
    EXPECT_TRUE(run.inOrder({print("hra končí. ", 1), print(";Eva, ", 1), print(" zvíťazil. bolo použitých", 1),
                            print("7", 1), print("ťahov.", 0)}))
        << run.text();
}

TEST(DiceGame, EAtAThrowPromptSavesAndTheNextStartResumesThatTurn)
{
    const GameRun first = playGame(kTwoPlay + "key k\nkey a\nkey e\n", 27);
    ASSERT_EQ(first.reason, replay::EndReason::Program) << first.text();
    // Phase 2, player 1's piece a moved by the 6 thrown to field 7, round "1", the stored names.
    EXPECT_EQ(first.events.back(),
              R"({"ev":"saved","hex":"32373f313f31310000000000363b4a616e2c2000000000363b4576612c2000000000"})");

    const GameRun second = playGame("key z\n", 0, {12, 0, 0}, first.image);
    EXPECT_TRUE(second.inOrder({print("hra pokračuje ťahom číslo", 1), print("1", 1), print(".", 0)}));
    EXPECT_TRUE(second.inOrder({print(";Eva, hraj!", 0), print(";prvá dráha", 0)})) << second.text();
    EXPECT_EQ(second.count(print("7", 0)), 2) << "the board as it was saved, shown again for the key z";
    EXPECT_EQ(second.count(print(";hoď kocku.", 0)), 1) << "round 1 still";
}

TEST(DiceGame, EIsRefusedWhileAPieceIsChosenAndSavesPhaseZeroAtTheTitle)
{
    const GameRun choosing = playGame(kPersonPlays + "key k\nkey e\n");
    EXPECT_EQ(choosing.reason, replay::EndReason::Script);
    EXPECT_EQ(choosing.events.back(), kNoSave);

    const GameRun title = playGame("key e\n");
    EXPECT_EQ(title.reason, replay::EndReason::Program);
    EXPECT_EQ(title.events.back(), kClearedSave);
}

TEST(DiceGame, NInTheMiddleOfATurnStartsANewGameWithoutSaving)
{
    const GameRun run = playGame(kPersonPlays + "key k\nkey n\nkey 1\nkey k\n");
    EXPECT_EQ(run.count(print(";napíš kolkí hráči budú hrať.", 0)), 2);
    EXPECT_EQ(run.count(print("hodil ", 1)), 2) << "round 1 again";
    EXPECT_EQ(run.count(print(";hoď kocku.", 0)), 2);
    EXPECT_EQ(run.events.back(), kNoSave);
}

TEST(DiceGame, NamesOfMoreThanSevenLettersAreAskedAgain)
{
    const std::string askFirst = print("napíš meno hráča číslo 1 a stlač funkčnú klávesu číslo 8.", 0);
    const std::string askSecond = print("hráča číslo 2.", 0);
    const GameRun run = playGame("key x\nkey 2\ninput Kristína\ninput Kristín\ncancel\n");
    EXPECT_TRUE(run.inOrder({askFirst, kBeep, print("", 0), kInputOpens, print(";maximálňe 7 písmen. ešťe raz", 0),
                            askFirst, kBeep, print("", 0), kInputOpens, print(";Kristín, ", 0), askSecond, kBeep,
                            print("", 0), kInputOpens, print("; , ", 0), print(";Kristín, hraj!", 0)}))
        << run.text();

    const GameRun second = playGame("key x\nkey 2\ninput Jan\ninput Kristína\ninput Eva\n");
    EXPECT_TRUE(second.inOrder({kInputOpens, print(";maximálňe 7 písmen. ešťe raz napíš meno", 0), askSecond}));
}

TEST(DiceGame, ZAtThePiecePromptRepeatsBoardThrowAndTurn)
{
    const GameRun run = playGame(kPersonPlays + "key k\nkey z\n", 27);
    EXPECT_TRUE(run.inOrder({print("15", 0), print("hodil Si číslo", 1), print("6", 0), print(";hraj!", 0)}))
        << run.text();
    EXPECT_TRUE(run.hasRun({R"({"ev":"speak","text":"hraj!"})", click(19), click(9), kScriptEnds}));
    EXPECT_EQ(sounds(run, "9,\"ms\":80"), 12) << "the sweep of the throw and of its repetition";
}

TEST(DiceGame, ALockedPieceIsRefused)
{
    const GameRun run = playGame("key k\nkey a\n", 0, {12, 0, 0}, savedGame(3, 1, 2, 1, 15, "3", " ", " "));
    const std::string chord = R"({"ev":"sound","tones":[500,1000,1500,2000],"set":1,"ms":100})";
    EXPECT_TRUE(run.hasRun({chord, chord, chord, chord, print("to ňie je možné!", 0),
                            R"({"ev":"speak","text":"to ňie je možné!"})", click(19), click(9), kScriptEnds}))
        << run.text();
}

TEST(DiceGame, TheBoardMarksLockedPiecesAndPiecesOnTheOpponentsHalf)
{
    const GameRun run = playGame("key z\n", 0, {12, 0, 0}, savedGame(3, 1, 2, 9, 10, "3", " ", " "));
    const std::string edge1 = R"({"ev":"sound","tones":[700],"set":0,"ms":80})";
    const std::string edge2 = R"({"ev":"sound","tones":[1000],"set":10,"ms":80})";
    EXPECT_TRUE(run.hasRun({print(";prvá dráha", 0), R"({"ev":"sleep","ms":300})", R"({"ev":"speak","text":"prvá dráha"})",
                            edge1, edge2, print("1", 0), R"({"ev":"speak","text":"1"})", kBeep, print("2", 0)}))
        << run.text();
    EXPECT_TRUE(run.hasRun({R"({"ev":"sleep","ms":800})", print("druhá dráha", 0),
                            R"({"ev":"speak","text":"druhá dráha"})", kBeep, print("9", 0),
                            R"({"ev":"speak","text":"9"})", print("10", 0)}));
}

TEST(DiceGame, TheRattleFollowsTheLastThrow)
{
    // Seed 27 throws a 6 first: player 2's turn opens with 19 rattle rounds.
    const GameRun run = playGame(kTwoPlay + "key k\nkey a\n", 27);
    EXPECT_EQ(run.count(click(13)), 10 + 10 + 19);
}

TEST(DiceGame, CommandsAnswerAtEveryKeyPromptAndTheWaitGoesOn)
{
    const GameRun moves = playGame(kPersonPlays + "key k\nkey s\n");
    EXPECT_TRUE(moves.inOrder({print("počet spotrebovaných ťahov", 1), print("1", 0),
                              R"({"ev":"speak","text":"1"})", click(19), click(9), click(9), kScriptEnds}))
        << moves.text();

    const GameRun rules = playGame("key p\n");
    EXPECT_EQ(rules.count(R"({"ev":"sleep","ms":900})"), 2);
    EXPECT_EQ(rules.count(R"("mode":0})"), 2 + 7 + 10) << "greeting, title, the rules and the codes";
    EXPECT_EQ(sounds(rules, "1,\"ms\":70"), 17) << "a jingle after every text";
    EXPECT_TRUE(rules.hasRun({print(",otazník,; prehlad kódov.", 0), R"({"ev":"sleep","ms":300})",
                              R"({"ev":"speak","text":"otazník,; prehlad kódov."})"}));
    EXPECT_EQ(rules.count(print(";napíš kolkí hráči budú hrať.", 0)), 0) << "still at the title prompt";
}

TEST(DiceGame, AnUnknownPhaseIsAnnouncedAndCleared)
{
    const GameRun run = playGame("", 0, {12, 0, 0}, savedGame(9, 1, 15, 1, 15, "4", ";Jan, ", ";Eva, "));
    EXPECT_TRUE(run.inOrder({print("hrajú: ", 1), print(";Jan, ", 1), print(" a ", 1), print(";Eva, ", 0)}));
    EXPECT_EQ(run.reason, replay::EndReason::Program);
    EXPECT_EQ(run.events.back(),
              R"({"ev":"saved","hex":"30303030303130000000000031204a616e2c200000000031204576612c2000000000"})");
}

}  // namespace
}  // namespace tarvika
