#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tarvika {

// The playable facts of a RIFF WAVE image: PCM, mono or stereo, 8 or 16 bits.
struct RiffWave {
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    // Where the sample bytes lie in the image; always a whole, non-zero number of frames.
    std::size_t dataOffset = 0;
    std::size_t dataSize = 0;

    std::size_t frameSize() const { return std::size_t{channels} * bitsPerSample / 8; }
    std::size_t frameCount() const { return dataSize / frameSize(); }
    double durationMs() const { return 1000.0 * static_cast<double>(frameCount()) / sampleRate; }
    std::span<const std::uint8_t> samplesIn(std::span<const std::uint8_t> image) const
    {
        return image.subspan(dataOffset, dataSize);
    }
};

// Reads the "fmt " and "data" chunks and skips every other chunk. Throws WaveInvalid when the image
// is malformed in any way or its format is not one of those above.
RiffWave parseRiffWave(std::span<const std::uint8_t> image);

// The image's samples, interleaved, as signed 16-bit values (8-bit samples scaled up). Throws WaveInvalid.
std::vector<std::int16_t> decodeSamples(std::span<const std::uint8_t> image);

// A mono RIFF WAVE image of signed 16-bit samples.
std::vector<std::uint8_t> writeRiffWave16(std::span<const std::int16_t> samples, std::uint32_t sampleRate);
// A mono RIFF WAVE image of unsigned 8-bit samples (128 is silence).
std::vector<std::uint8_t> writeRiffWave8(std::span<const std::uint8_t> samples, std::uint32_t sampleRate);

}  // namespace tarvika
