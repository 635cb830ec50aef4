// The replay script: any text is parsed or refused with a script error naming its line, and the
// steps of a parsed script play the built-in program to an end.
#include "memory_file.h"
#include "replay_script.h"
#include "replay_session.h"

#include <sstream>

using namespace tarvika;

namespace {

// Enough steps for a few rounds of the game; a longer script only takes longer to play.
constexpr std::size_t kMaxSteps = 200;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    replay::parseSeed(text);
    replay::parseTime(text);

    std::istringstream in(text);
    std::vector<replay::Step> steps;
    try {
        steps = replay::parseScript(in);
    } catch (const replay::ScriptError&) {
        return 0;
    }
    if (steps.size() > kMaxSteps) steps.resize(kMaxSteps);
    RamImage image;
    std::ostringstream transcript;
    replay::runReplay({.seed = static_cast<std::uint32_t>(size), .time = {12, 0, 0}}, steps, image, transcript);
    return 0;
}
