/*
 * Builds wave images in memory and checks how they are read back. Images from the two writers must
 * parse and decode to the samples that went in. Images put together from single chunks test the
 * reader alone: unusual but legal layouts must give the right data position, and broken ones must
 * throw WaveInvalid. The chunk helpers come from the stream fixture, so a test can spoil one field
 * and leave the rest of the image intact.
 */
#include "sound/bank/riff_wave.h"

#include "sound/bank/bank_error.h"
#include "stream_fixture.h"

#include <gtest/gtest.h>

namespace tarvika {
namespace {

// 0xFC18 is -1000 as a signed 16-bit value. The eight bytes are also a whole number of frames for
// 8-bit stereo (four), so one data chunk serves both formats.
const std::vector<std::uint8_t> kFourSamples = Bytes().u16(0).u16(1000).u16(0xFC18).u16(0).data;

TEST(RiffWave, WrittenImagesParseBackToTheirSamples)
{
    // Both ends of the 16-bit range and -1, whose bits are all set, show up mistakes in sign or
    // byte order.
    const std::vector<std::int16_t> samples{0, 32767, -32768, -1, 5};
    const auto image = writeRiffWave16(samples, 28160);
    const RiffWave wave = parseRiffWave(image);
    EXPECT_EQ(wave.channels, 1);
    EXPECT_EQ(wave.sampleRate, 28160u);
    EXPECT_EQ(wave.bitsPerSample, 16);
    // The 12-byte RIFF header, 24 bytes of fmt chunk and the 8-byte data chunk header come before
    // the first sample.
    EXPECT_EQ(wave.dataOffset, 44u);
    EXPECT_EQ(wave.frameCount(), samples.size());
    EXPECT_EQ(image.size(), 44 + 2 * samples.size());
    EXPECT_EQ(decodeSamples(image), samples);

    // Three 8-bit samples: the data chunk gets a pad byte and the RIFF size stays honest.
    const std::vector<std::uint8_t> bytes{0, 128, 255};
    const auto image8 = writeRiffWave8(bytes, 8000);
    EXPECT_EQ(image8.size(), 44u + 4);
    // The size field leaves out the first 8 bytes of the image, so it is 48 - 8 = 40 here. That
    // fits in the low bytes, so two of the four are enough.
    EXPECT_EQ(image8[4] | image8[5] << 8, static_cast<int>(image8.size()) - 8);
    const RiffWave wave8 = parseRiffWave(image8);
    EXPECT_EQ(wave8.bitsPerSample, 8);
    EXPECT_EQ(wave8.frameCount(), 3u);
    // 8-bit samples are unsigned around 128 and scale by 256: 0 gives -32768, 128 gives 0, and 255
    // gives 127 * 256 = 32512.
    EXPECT_EQ(decodeSamples(image8), (std::vector<std::int16_t>{-32768, 0, 32512}));
}

TEST(RiffWave, AcceptsLayoutsOtherWritersProduce)
{
    const auto fmt = chunk("fmt ", fmtBody(1, 1, 22050, 16));
    const auto data = chunk("data", kFourSamples);
    const struct {
        const char* what;
        std::vector<std::uint8_t> image;
        // Counted from the start of the image. In the first case the LIST chunk takes 8 + 3 bytes
        // and a pad byte, so the samples start at 12 + 12 + 24 + 8 = 56.
        std::size_t dataOffset;
    } cases[] = {
        {"odd chunk with pad byte first", riff({chunk("LIST", {1, 2, 3}), fmt, data}), 12 + 12 + 24 + 8},
        {"data before fmt", riff({data, fmt}), 12 + 8},
        {"fmt with extension size", riff({chunk("fmt ", Bytes().raw(fmtBody(1, 1, 22050, 16)).u16(0).data), data}),
         12 + 26 + 8},
        {"stereo 8-bit", riff({chunk("fmt ", fmtBody(1, 2, 11025, 8)), data}), 12 + 24 + 8},
        {"last odd chunk without its pad byte", riff({fmt, data, Bytes().chars("junk").u32(1).u8({7}).data}),
         12 + 24 + 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RiffWave wave = parseRiffWave(c.image);
        EXPECT_EQ(wave.dataOffset, c.dataOffset);
        EXPECT_EQ(wave.dataSize, kFourSamples.size());
    }

    // Bytes after the RIFF chunk are not part of the wave.
    auto trailing = riff({fmt, data});
    // The RIFF size was fixed before these bytes were added, so it still ends at the data chunk.
    trailing.insert(trailing.end(), {'x', 'y', 'z'});
    EXPECT_EQ(parseRiffWave(trailing).dataSize, kFourSamples.size());
}

TEST(RiffWave, RejectsMalformedImages)
{
    const auto fmt = chunk("fmt ", fmtBody(1, 1, 22050, 16));
    const auto data = chunk("data", kFourSamples);
    // Overwrites only the little-endian size at bytes 4 to 7; the chunks stay valid, so the size
    // is the one fault.
    auto withRiffSize = [&](std::uint32_t size) {
        auto image = riff({fmt, data});
        for (int i = 0; i < 4; ++i) image[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
        return image;
    };
    // Lengths are picked near the limits: the data chunk that claims 9 bytes has 8, and 0xFFFFFFF8
    // plus an 8-byte chunk header wraps to 0 in 32 bits. The 24-bit and three-channel cases carry
    // six data bytes, which are whole frames, so the format itself has to be refused.
    const struct {
        const char* what;
        std::vector<std::uint8_t> image;
    } cases[] = {
        {"empty", {}},
        {"short header", Bytes().chars("RIFF").u32(4).chars("WAV").data},
        {"not RIFF", Bytes().chars("RIFX").u32(4).chars("WAVE").data},
        {"not WAVE", Bytes().chars("RIFF").u32(4).chars("AVI ").data},
        {"RIFF size past the end", withRiffSize(1000)},
        {"RIFF size huge", withRiffSize(0xFFFFFFFF)},
        {"RIFF size below WAVE", withRiffSize(3)},
        {"chunk past the end", riff({fmt, Bytes().chars("data").u32(9).raw(kFourSamples).data})},
        {"chunk length huge", riff({fmt, Bytes().chars("data").u32(0xFFFFFFF8).raw(kFourSamples).data})},
        {"partial chunk header", riff({fmt, data, Bytes().chars("LIS").data})},
        {"no fmt", riff({data})},
        {"no data", riff({fmt})},
        {"two fmt chunks", riff({fmt, fmt, data})},
        {"two data chunks", riff({fmt, data, data})},
        {"short fmt", riff({chunk("fmt ", Bytes().u16(1).u16(1).u32(22050).data), data})},
        {"float samples", riff({chunk("fmt ", fmtBody(3, 1, 22050, 32)), data})},
        {"24-bit", riff({chunk("fmt ", fmtBody(1, 1, 22050, 24)), chunk("data", {0, 0, 0, 0, 0, 0})})},
        {"no channels", riff({chunk("fmt ", fmtBody(1, 0, 22050, 16, 2)), data})},
        {"three channels", riff({chunk("fmt ", fmtBody(1, 3, 22050, 16)), chunk("data", {0, 0, 0, 0, 0, 0})})},
        {"rate 0", riff({chunk("fmt ", fmtBody(1, 1, 0, 16)), data})},
        {"block align wrong", riff({chunk("fmt ", fmtBody(1, 1, 22050, 16, 4)), data})},
        {"partial frame", riff({fmt, chunk("data", {0, 0, 0})})},
        {"no samples", riff({fmt, chunk("data", {})})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(parseRiffWave(c.image), WaveInvalid);
    }
}

TEST(RiffWave, EveryTruncationIsInvalid)
{
    const auto image =
        riff({chunk("LIST", {1, 2, 3}), chunk("fmt ", fmtBody(1, 1, 22050, 16)), chunk("data", kFourSamples)});
    // Stops one byte short of the full image, which is valid. The cuts fall in headers, in the
    // padded LIST chunk and between samples.
    for (std::size_t length = 0; length < image.size(); ++length) {
        SCOPED_TRACE(length);
        const std::vector<std::uint8_t> prefix(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_THROW(parseRiffWave(prefix), WaveInvalid);
    }
}

TEST(RiffWave, InvalidWaveSaysSo)
{
    // Caught through the base class, so the text has to reach callers that know only
    // std::runtime_error.
    try {
        decodeSamples(std::vector<std::uint8_t>{'n', 'o'});
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Wave is invalid");
    }
}

}  // namespace
}  // namespace tarvika
