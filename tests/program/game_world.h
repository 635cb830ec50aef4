#pragma once

#include "replay_script.h"
#include "replay_session.h"
#include "runtime/ram_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace tarvika::test {

// One run of the built-in program on simulated time, as the replay tool writes it.
struct GameRun {
    std::vector<std::string> events;  // JSON lines
    RamImage image;
    replay::EndReason reason = replay::EndReason::Program;

    std::string text() const
    {
        std::string all;
        for (const std::string& e : events) all += e + "\n";
        return all;
    }
    // The JSON lines whose text contains `part`.
    long count(const std::string& part) const
    {
        return std::count_if(events.begin(), events.end(),
                             [&](const std::string& e) { return e.find(part) != std::string::npos; });
    }
    // True when `expected` appear in this order, other events between them allowed.
    bool inOrder(const std::vector<std::string>& expected) const
    {
        auto at = events.begin();
        for (const std::string& e : expected) {
            at = std::find(at, events.end(), e);
            if (at == events.end()) return false;
            ++at;
        }
        return true;
    }
    // True when `expected` appear in this order, each one the next event after the previous one.
    bool hasRun(const std::vector<std::string>& expected) const
    {
        return std::search(events.begin(), events.end(), expected.begin(), expected.end()) != events.end();
    }
};

inline GameRun playGame(const std::string& script, std::uint32_t seed = 0, LocalTime time = {12, 0, 0},
                        const RamImage& image = RamImage{})
{
    std::istringstream in(script);
    GameRun run;
    run.image = image;
    std::ostringstream out;
    run.reason = replay::runReplay({seed, time}, replay::parseScript(in), run.image, out);
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) run.events.push_back(line);
    return run;
}

inline std::string print(const std::string& utf8, int mode)
{
    return R"({"ev":"print","text":")" + utf8 + R"(","mode":)" + std::to_string(mode) + "}";
}
inline std::string click(int n) { return R"({"ev":"click","n":)" + std::to_string(n) + "}"; }
inline std::string repeated(const std::string& steps, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i) all += steps;
    return all;
}

// A memory image holding a saved game: phase, a1, a2, b1, b2, moves and the stored names.
inline RamImage savedGame(int phase, int a1, int a2, int b1, int b2, const std::string& moves,
                          const std::string& name1, const std::string& name2)
{
    RamImage image;
    const int values[] = {phase, a1, a2, b1, b2};
    for (int i = 0; i < 5; ++i) image.basicpoke(262 + i, 48 + values[i]);
    const auto text = [&](int at, const std::string& s) {
        image.basicpoke(at, 48 + static_cast<double>(s.size()));
        for (std::size_t i = 0; i < s.size(); ++i) image.basicpoke(at + 1 + static_cast<double>(i), static_cast<unsigned char>(s[i]));
    };
    text(267, moves);
    text(274, name1);
    text(285, name2);
    return image;
}

}  // namespace tarvika::test
