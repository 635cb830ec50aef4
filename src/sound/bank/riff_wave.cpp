/*
 * Checks, decodes and builds RIFF WAVE images in memory. parseRiffWave walks the chunks and
 * returns a RiffWave that describes the samples by offset and size instead of copying them, so the
 * image must be kept to use it. decodeSamples starts with that parse and relies on what it
 * guarantees. The two writers share buildImage, which produces mono only.
 */
#include "sound/bank/riff_wave.h"

#include "common/little_endian.h"
#include "sound/bank/bank_error.h"

#include <cstring>
#include <optional>

namespace tarvika {

namespace {

constexpr std::uint16_t kPcmFormat = 1;
constexpr std::uint32_t kMaxSampleRate = 1'000'000;
constexpr std::size_t kChunkHeader = 8;
constexpr std::size_t kRiffHeader = 12;

// The caller must make sure that four bytes exist at `at`. The array type admits only literals of
// four characters plus the NUL, which is not compared.
bool idAt(std::span<const std::uint8_t> b, std::size_t at, const char (&id)[5])
{
    return std::memcmp(b.data() + at, id, 4) == 0;
}

struct Format {
    std::uint16_t channels;
    std::uint32_t sampleRate;
    std::uint16_t bitsPerSample;
};

Format readFormat(std::span<const std::uint8_t> chunk)
{
    // Sixteen bytes hold the fields read here; a longer chunk is accepted and its extra bytes are
    // ignored.
    if (chunk.size() < 16) throw WaveInvalid();
    const std::uint16_t tag = readLe16(chunk, 0);
    const Format format{readLe16(chunk, 2), readLe32(chunk, 4), readLe16(chunk, 14)};
    const std::uint16_t blockAlign = readLe16(chunk, 12);
    // The stored block size must agree with the other fields: 16-bit stereo needs 2 * 16 / 8 = 4.
    // Limiting channels and bits here also ensures that frameSize() is never zero for a parsed
    // wave.
    const bool supported = tag == kPcmFormat && (format.channels == 1 || format.channels == 2) &&
                           (format.bitsPerSample == 8 || format.bitsPerSample == 16) && format.sampleRate > 0 &&
                           format.sampleRate <= kMaxSampleRate &&
                           blockAlign == format.channels * format.bitsPerSample / 8;
    if (!supported) throw WaveInvalid();
    return format;
}

void putId(std::vector<std::uint8_t>& out, const char (&id)[5])
{
    out.insert(out.end(), id, id + 4);
}

std::vector<std::uint8_t> buildImage(std::uint16_t bits, std::uint32_t sampleRate, std::span<const std::uint8_t> data)
{
    const std::uint16_t blockAlign = bits / 8;
    const std::size_t pad = data.size() % 2;
    // Counts everything after the first eight bytes. Three 8-bit samples give 4 + 8 + 16 + 8 + 3 +
    // 1 = 40, for an image of 48 bytes.
    const std::size_t riffSize = 4 + kChunkHeader + 16 + kChunkHeader + data.size() + pad;
    if (riffSize > UINT32_MAX) throw std::length_error("wave too long for RIFF");

    std::vector<std::uint8_t> out;
    out.reserve(8 + riffSize);
    putId(out, "RIFF");
    appendLe32(out, static_cast<std::uint32_t>(riffSize));
    putId(out, "WAVE");
    putId(out, "fmt ");
    appendLe32(out, 16);
    appendLe16(out, kPcmFormat);
    appendLe16(out, 1);
    appendLe32(out, sampleRate);
    appendLe32(out, sampleRate * blockAlign);
    appendLe16(out, blockAlign);
    appendLe16(out, bits);
    putId(out, "data");
    // The chunk's length leaves out the pad byte, although the RIFF size includes it.
    appendLe32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (pad) out.push_back(0);
    return out;
}

}  // namespace

RiffWave parseRiffWave(std::span<const std::uint8_t> image)
{
    // The length test comes first because idAt does not check bounds.
    if (image.size() < kRiffHeader || !idAt(image, 0, "RIFF") || !idAt(image, 8, "WAVE")) throw WaveInvalid();
    const std::uint32_t riffSize = readLe32(image, 4);
    // The size counts from offset 8, so it must at least cover "WAVE" and may not pass the end of
    // the image.
    if (riffSize < 4 || riffSize > image.size() - 8) throw WaveInvalid();
    // Bytes after the RIFF chunk belong to no chunk and are ignored.
    const std::size_t end = 8 + std::size_t{riffSize};

    // Optionals tell a chunk not yet seen from one already read, so duplicates are refused while
    // "fmt " and "data" may come in either order.
    std::optional<Format> format;
    std::optional<std::size_t> dataOffset;
    std::size_t dataSize = 0;
    std::size_t pos = kRiffHeader;
    while (pos < end) {
        if (end - pos < kChunkHeader) throw WaveInvalid();
        const std::uint32_t length = readLe32(image, pos + 4);
        const std::size_t body = pos + kChunkHeader;
        // Keeps the next position within `end`, and each pass moves on by at least the eight
        // header bytes, so the loop terminates.
        if (length > end - body) throw WaveInvalid();
        if (idAt(image, pos, "fmt ")) {
            if (format) throw WaveInvalid();
            format = readFormat(image.subspan(body, length));
        } else if (idAt(image, pos, "data")) {
            if (dataOffset) throw WaveInvalid();
            dataOffset = body;
            dataSize = length;
        }
        // An odd chunk is followed by a pad byte, which some writers leave out after the last chunk.
        pos = body + length;
        if (length % 2 == 1 && pos < end) ++pos;
    }

    if (!format || !dataOffset) throw WaveInvalid();
    RiffWave wave{format->channels, format->sampleRate, format->bitsPerSample, *dataOffset, dataSize};
    // Rejects a partial last frame: 6 data bytes in 16-bit stereo, with frames of 4, are invalid.
    if (dataSize == 0 || dataSize % wave.frameSize() != 0) throw WaveInvalid();
    return wave;
}

std::vector<std::int16_t> decodeSamples(std::span<const std::uint8_t> image)
{
    const RiffWave wave = parseRiffWave(image);
    const auto bytes = wave.samplesIn(image);
    std::vector<std::int16_t> samples;
    if (wave.bitsPerSample == 8) {
        samples.reserve(bytes.size());
        // Unsigned bytes centre on 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
        for (std::uint8_t b : bytes) samples.push_back(static_cast<std::int16_t>((b - 128) * 256));
    } else {
        samples.reserve(bytes.size() / 2);
        // Stepping by two cannot overrun, because the parse admits only whole frames, which are 2
        // or 4 bytes at 16 bits.
        for (std::size_t i = 0; i < bytes.size(); i += 2)
            samples.push_back(static_cast<std::int16_t>(readLe16(bytes, i)));
    }
    return samples;
}

// Without samples this still returns an image, but parseRiffWave refuses it for its empty data
// chunk.
std::vector<std::uint8_t> writeRiffWave16(std::span<const std::int16_t> samples, std::uint32_t sampleRate)
{
    std::vector<std::uint8_t> data;
    data.reserve(samples.size() * 2);
    for (std::int16_t s : samples) appendLe16(data, static_cast<std::uint16_t>(s));
    return buildImage(16, sampleRate, data);
}

// The samples are stored as given. Only here can the data length be odd and need the pad byte.
std::vector<std::uint8_t> writeRiffWave8(std::span<const std::uint8_t> samples, std::uint32_t sampleRate)
{
    return buildImage(8, sampleRate, samples);
}

}  // namespace tarvika
