// The one driver of the program tests: every NAME.bas with a NAME.script beside it (or in the
// folder of scripts for the examples) runs through the replay tool and must give NAME.transcript.
// A script's lines starting with "#" set the run: "# seed N", "# time HH:MM:SS", "# data FILE".
// TARVIKA_UPDATE_TRANSCRIPTS=1 writes the transcripts instead of comparing them.

#include "replay_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tarvika {
namespace {

namespace fs = std::filesystem;

struct Case {
    fs::path program;
    fs::path script;  // the transcript lies beside it
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    const fs::path here = TARVIKA_BASIC_TESTS;
    for (const auto& entry : fs::directory_iterator(here / "programs"))
        if (entry.path().extension() == ".bas")
            all.push_back({entry.path(), fs::path(entry.path()).replace_extension(".script")});
    for (const auto& entry : fs::directory_iterator(here / "examples"))
        if (entry.path().extension() == ".script")
            all.push_back({fs::path(TARVIKA_EXAMPLES) / entry.path().stem().concat(".bas"), entry.path()});
    std::sort(all.begin(), all.end(), [](const Case& a, const Case& b) { return a.script < b.script; });
    return all;
}

TEST(ProgramTranscripts, EveryProgramGivesItsTranscript)
{
    const bool update = std::getenv("TARVIKA_UPDATE_TRANSCRIPTS") != nullptr;
    const std::vector<Case> all = cases();
    ASSERT_GE(all.size(), 5u);
    for (const Case& c : all) {
        replay::Settings settings;
        settings.program = c.program.string();
        std::string steps;
        std::istringstream script(test::readFile(c.script.string()));
        for (std::string line; std::getline(script, line);) {
            if (line.rfind("# seed ", 0) == 0) {
                settings.seed = *replay::parseSeed(line.substr(7));
            } else if (line.rfind("# time ", 0) == 0) {
                settings.time = *replay::parseTime(line.substr(7));
            } else if (line.rfind("# data ", 0) == 0) {
                settings.dataFile = (c.script.parent_path() / line.substr(7)).string();
            } else if (line.rfind("#", 0) != 0) {
                steps += line + "\n";
            }
        }
        const std::string transcript = test::replayRun(settings, steps).text();
        const fs::path expected = fs::path(c.script).replace_extension(".transcript");
        if (update) {
            std::ofstream(expected, std::ios::binary) << transcript;
            continue;
        }
        EXPECT_EQ(transcript, test::readFile(expected.string())) << c.program;
    }
}

}  // namespace
}  // namespace tarvika
