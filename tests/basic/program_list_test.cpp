// Program > Open's list: the folder's .bas files in order, each spoken as the arrows land on it.

#include "basic/program_list.h"
#include "fake_engines.h"
#include "host/sim_host.h"
#include "temp_folder.h"
#include "text/cp1250.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tarvika {
namespace {

// Members are built in the order they are declared, and each takes references to earlier ones, so
// host must stay before engine and state before binding and speech. The constructor body runs once
// all of them exist.
struct Voice {
    Voice()
    {
        state.voiceallowed = true;
        binding.setup(&engine);
        binding.selectvoice();
    }
    SimHost host;
    test::FakeEngine engine{host};
    SpeechState state;
    EngineBinding binding{state};
    Speech speech{state, host, binding};
};

TEST(ProgramList, SpeaksTheProgramsOfTheFolderAndGivesTheChosenOne)
{
    test::TempFolder folder;
    for (const char* name : {"zebra.bas", "Hello.BAS", "notes.txt", "kůň.bas"}) std::ofstream(folder.file(name)) << "10 END\n";
    // A folder with a fitting name must not be listed as a program.
    std::filesystem::create_directory(folder.file("dir.bas"));
    Voice voice;
    const int english = 2000;
    basic::ProgramList list(voice.speech, english);
    ASSERT_TRUE(list.open(folder.path().string()));
    EXPECT_EQ(list.names(), (std::vector<std::string>{"Hello.BAS", "kůň.bas", "zebra.bas"}));
    list.select(1);
    // Opening already spoke entry 0 and select(1) spoke entry 1; this call must add nothing to the
    // spoken texts.
    list.select(5);  // past the end: stays
    EXPECT_EQ(list.chosenPath(), folder.file("kůň.bas"));
    list.announceLoaded(list.chosenPath());
    std::vector<std::string> spoken;
    // The engine receives Windows-1250, so its texts are converted before they are compared with
    // UTF-8 literals.
    for (const std::string& t : voice.engine.texts) spoken.push_back(cp1250ToUtf8(t));
    EXPECT_EQ(spoken, (std::vector<std::string>{"Hello.BAS", "kůň.bas", "Program kůň.bas loaded"}));

    test::TempFolder empty;
    EXPECT_FALSE(list.open(empty.path().string()));
    EXPECT_EQ(cp1250ToUtf8(voice.engine.texts.back()), "There are no programs in the folder");
    // A failed open also drops the earlier choice.
    EXPECT_EQ(list.chosenPath(), "");
}

}  // namespace
}  // namespace tarvika
