/*
 * Feeds scripted lines to BasicInput through a fake dialog and checks how a line is split into
 * items, when the rest of a line is kept or dropped, and what is printed or asked. The fixture
 * joins a real Runtime and its screen to a simulated host, and BasicInput shares the RuntimeState
 * with them. A read opens the dialog only when no rest can be used, so the count of openings shows
 * where an item came from.
 */
#include "host/sim_host.h"
#include "input/basic_input.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>

namespace tarvika {
namespace {

// Answers each opening of the dialog with the next scripted line; nothing stands for a cancel.
class ScriptedDialog final : public DataEntryDialog {
public:
    std::optional<std::string> askLine(const std::string& question) override
    {
        ++opened;
        questions.push_back(question);
        if (lines.empty()) return std::nullopt;
        auto line = lines.front();
        lines.pop_front();
        return line;
    }
    std::deque<std::optional<std::string>> lines;
    int opened = 0;
    std::vector<std::string> questions;
};

// The members are built in the order written and later ones take references to earlier ones, so
// the order matters.
struct InputFixture : ::testing::Test {
    SimHost host;
    RuntimeState state;
    SoundState sound;
    SpeechState speechState;
    EngineBinding engine{speechState};
    Speech speech{speechState, host, engine};
    Runtime runtime{state, sound, speech, host};
    ScriptedDialog dialog;
    int languagebase = 2000;
    BasicInput input{runtime, state, dialog, languagebase};

    // Types `line`, then reads one item in mode 0 and the following ones in mode 1.
    std::vector<std::string> items(const std::string& line, int count)
    {
        dialog.lines = {line};
        std::vector<std::string> result;
        for (int i = 0; i < count; ++i) {
            // The marker tells an item that was set to empty from a variable that was left alone.
            std::string item = "unchanged";
            input.basicinput(item, i == 0 ? 0 : 1);
            result.push_back(item);
        }
        return result;
    }
};

TEST_F(InputFixture, LineIsHandedOutItemByItem)
{
    struct Case {
        std::string line;
        std::vector<std::string> items;
    };
    // A closing quote ends an item even without a comma, so "ab"cd gives ab and then cd. A comma
    // at the start gives an empty item, but a doubled comma gives none in between: a,,b is just a
    // and b. Blanks before a comma stay, while those at the end of the line go.
    const Case cases[] = {
        {"Jan, Eva", {"Jan", "Eva"}},
        {",Eva", {"", "Eva"}},
        {"\"Novak, Jan\", Eva", {"Novak, Jan", "Eva"}},
        {"\"abc", {"abc"}},
        {"Jan , Eva", {"Jan ", "Eva"}},
        {"\"ab\"cd,ef", {"ab", "cd", "ef"}},
        {"  \t Jan  ", {"Jan"}},
        {",,x", {"", "x"}},
        {"a,,b", {"a", "b"}},
        {"\"\"", {""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(items(c.line, static_cast<int>(c.items.size())), c.items) << c.line;
        EXPECT_EQ(dialog.opened, 1) << c.line << ": the rest is used before the dialog opens again";
        // All cases share one fixture, so the count starts again for each.
        dialog.opened = 0;
    }
}

TEST_F(InputFixture, EmptyLineOrCancelKeepsTheVariable)
{
    for (const std::optional<std::string>& line : {std::optional<std::string>("   "), std::optional<std::string>()}) {
        dialog.lines = {line};
        std::string name = " ";
        input.basicinput(name, 0);
        EXPECT_EQ(name, " ");
        EXPECT_TRUE(state.inputrest.empty());
    }
}

TEST_F(InputFixture, ModeZeroDropsTheRestAndPromptsOnlyInOtherModes)
{
    // The first read takes Jan and leaves Eva; the second, again in mode 0, drops Eva and asks
    // anew, giving Ivo. No rest remains for mode 1, so it prompts and opens the dialog a third
    // time.
    dialog.lines = {"Jan, Eva", "Ivo", "Ema"};
    std::string item;
    input.basicinput(item, 0);
    input.basicinput(item, 0);
    EXPECT_EQ(item, "Ivo");
    EXPECT_EQ(state.screen.line(0), "") << "mode 0 prints no prompt";
    input.basicinput(item, 1);
    EXPECT_EQ(item, "Ema");
    EXPECT_EQ(state.screen.line(0).substr(0, 10), "Enter data");
    EXPECT_EQ(dialog.opened, 3);
}

TEST_F(InputFixture, TheDialogIsNamedByTheLastPrintedLine)
{
    dialog.lines = {"Jan", "Eva"};
    runtime.printtext("your name?", 0);
    // An empty print after the question must not take its place as the dialog's name.
    runtime.printtext("", 0);
    std::string item;
    input.basicinput(item, 0);
    input.basicinput(item, 2);
    EXPECT_EQ(dialog.questions, (std::vector<std::string>{"your name?", "Enter data"}))
        << "the prompt of mode 2 is the last line";
}

}  // namespace
}  // namespace tarvika
