/*
 * Runs a replay script in memory and hands back its transcript, end reason and final memory image,
 * so that a test can compare two runs directly.
 */
#pragma once

#include "replay_script.h"
#include "replay_session.h"
#include "runtime/ram_image.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tarvika::test {

// A run of the replay tool, in process: its transcript lines and how it ended.
struct ReplayRun {
    std::vector<std::string> events;
    replay::EndReason reason = replay::EndReason::Program;
    RamImage image;

    std::string text() const
    {
        std::string all;
        for (const std::string& e : events) all += e + "\n";
        return all;
    }
};

inline ReplayRun replayRun(const replay::Settings& settings, const std::string& script, const RamImage& image = {})
{
    std::istringstream in(script);
    ReplayRun run;
    // The run works on its own copy, so one starting image can serve several runs.
    run.image = image;
    std::ostringstream out;
    run.reason = replay::runReplay(settings, replay::parseScript(in), run.image, out);
    std::istringstream lines(out.str());
    // getline strips the line end and text() puts one after each event, so the joined text ends in
    // a newline unless it is empty.
    for (std::string line; std::getline(lines, line);) run.events.push_back(line);
    return run;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace tarvika::test
