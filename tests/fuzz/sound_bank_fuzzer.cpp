// sounds.dat: a damaged bank is refused with the bank's own errors; a bank that is read holds only
// playable waves and is written back to a file that reads the same.
#include "memory_file.h"
#include "sound/bank/bank_error.h"
#include "sound/bank/riff_wave.h"
#include "sound/bank/sound_bank_file.h"

#include <stdexcept>

using namespace tarvika;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<WaveItem> items;
    try {
        items = readSoundBank({data, size});
    } catch (const SoundBankDamaged&) {
        return 0;
    } catch (const WaveInvalid&) {
        return 0;
    }
    for (const WaveItem& item : items) {
        const RiffWave wave = parseRiffWave(item.wave);
        fuzz::require(decodeSamples(item.wave).size() == wave.frameCount() * wave.channels);
    }
    std::vector<std::uint8_t> written;
    try {
        written = writeSoundBank(items);
    } catch (const std::length_error&) {
        return 0;
    }
    fuzz::require(readSoundBank(written) == items);
    return 0;
}
