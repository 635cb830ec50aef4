#pragma once

#include "host/host.h"
#include "replay_script.h"
#include "runtime/ram_image.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tarvika::replay {

// The replay speaks and names a program's errors in English.
constexpr int kLanguagebase = 2000;

struct Settings {
    // The clock value the program seeds its random generator from.
    std::uint32_t seed = 0;
    // The local time at the start of the run.
    LocalTime time{12, 0, 0};
    // A user's program to run instead of the built-in one, and its data.dta.
    std::optional<std::string> program;
    std::optional<std::string> dataFile;
};

enum class EndReason { Program, Script, Error };

// Runs the built-in program (or the user's program of the settings) on simulated time with `image`
// as its memory, feeding it the script's keys and lines, and writes the transcript. `image` holds
// the memory as the run left it. A user's program that ends with an error ends with EndReason::Error.
EndReason runReplay(const Settings& settings, const std::vector<Step>& steps, RamImage& image,
                    std::ostream& transcript);

}  // namespace tarvika::replay
