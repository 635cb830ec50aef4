// ram.dat: any file loads as its first 64 KiB with zeros after, and the game resumes whatever
// saved game the image holds: it tells the moves and plays on without harm.
#include "memory_file.h"
#include "replay_script.h"
#include "replay_session.h"
#include "runtime/ram_image.h"

#include <algorithm>
#include <sstream>

using namespace tarvika;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::MemoryFile file(data, size);
    RamImage image;
    image.loadramimage(file.path());
    const std::size_t loaded = std::min(size, RamImage::kSize);
    fuzz::require(std::equal(data, data + loaded, image.bytes().begin()));
    fuzz::require(std::all_of(image.bytes().begin() + static_cast<std::ptrdiff_t>(loaded), image.bytes().end(),
                              [](std::uint8_t byte) { return byte == 0; }));

    std::vector<replay::Step> steps;
    for (const char* key : {"s", "k", "1", "a", "?", "e"}) steps.push_back({replay::Step::Kind::Key, replay::keyBytes(key)});
    std::ostringstream transcript;
    replay::runReplay({.seed = 7, .time = {20, 30, 0}}, steps, image, transcript);
    return 0;
}
