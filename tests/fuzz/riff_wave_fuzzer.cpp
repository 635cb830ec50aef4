// A WAVE item: an image is refused as invalid or its samples lie inside it, whole frames of a
// playable format.
#include "memory_file.h"
#include "sound/bank/bank_error.h"
#include "sound/bank/riff_wave.h"

using namespace tarvika;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> image(data, size);
    RiffWave wave;
    try {
        wave = parseRiffWave(image);
    } catch (const WaveInvalid&) {
        return 0;
    }
    fuzz::require(wave.channels == 1 || wave.channels == 2);
    fuzz::require(wave.bitsPerSample == 8 || wave.bitsPerSample == 16);
    fuzz::require(wave.sampleRate > 0);
    fuzz::require(wave.dataSize > 0 && wave.dataSize % wave.frameSize() == 0);
    fuzz::require(wave.dataOffset <= size && wave.dataSize <= size - wave.dataOffset);
    fuzz::require(decodeSamples(image).size() == wave.frameCount() * wave.channels);
    return 0;
}
