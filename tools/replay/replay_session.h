#pragma once

#include "host/host.h"
#include "replay_script.h"
#include "runtime/ram_image.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace tarvika::replay {

struct Settings {
    // The clock value the program seeds its random generator from.
    std::uint32_t seed = 0;
    // The local time at the start of the run.
    LocalTime time{12, 0, 0};
};

enum class EndReason { Program, Script, Error };

// Runs the built-in program on simulated time with `image` as its memory, feeding it the script's
// keys and lines, and writes the transcript. `image` holds the memory as the run left it.
EndReason runReplay(const Settings& settings, const std::vector<Step>& steps, RamImage& image,
                    std::ostream& transcript);

}  // namespace tarvika::replay
