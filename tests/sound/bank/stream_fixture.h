#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Builds object streams, resource headers and RIFF images byte by byte, independently of the bank
// writer, so that fixtures can hold what the writer never produces.
class Bytes {
public:
    Bytes& u8(std::initializer_list<int> values)
    {
        for (int v : values) data.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    Bytes& u16(std::uint16_t v) { return u8({v & 0xFF, v >> 8}); }
    Bytes& u32(std::uint32_t v)
    {
        for (int shift = 0; shift < 32; shift += 8) data.push_back(static_cast<std::uint8_t>(v >> shift));
        return *this;
    }
    Bytes& chars(std::string_view text)
    {
        data.insert(data.end(), text.begin(), text.end());
        return *this;
    }
    Bytes& raw(const std::vector<std::uint8_t>& bytes)
    {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Bytes& shortString(std::string_view text)
    {
        data.push_back(static_cast<std::uint8_t>(text.size()));
        return chars(text);
    }

    // Property values with their type byte.
    Bytes& string(std::string_view text) { return u8({0x06}).shortString(text); }
    Bytes& boolean(bool value) { return u8({value ? 0x09 : 0x08}); }
    Bytes& int8(int value) { return u8({0x02, value & 0xFF}); }
    Bytes& int16(int value) { return u8({0x03}).u16(static_cast<std::uint16_t>(value)); }
    Bytes& int32(std::int32_t value) { return u8({0x04}).u32(static_cast<std::uint32_t>(value)); }
    Bytes& int64(std::int64_t value)
    {
        u8({0x13});
        for (int shift = 0; shift < 64; shift += 8)
            data.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> shift));
        return *this;
    }
    Bytes& binary(const std::vector<std::uint8_t>& bytes)
    {
        return u8({0x0A}).u32(static_cast<std::uint32_t>(bytes.size())).raw(bytes);
    }

    std::vector<std::uint8_t> data;
};

// A resource header in front of `stream`, with its size unless another is given.
inline std::vector<std::uint8_t> resource(const std::vector<std::uint8_t>& stream,
                                          std::string_view name = "TWAVECOLLECTIONCOMPONENT")
{
    return Bytes()
        .u8({0xFF})
        .u16(10)
        .chars(name)
        .u8({0})
        .u16(0x1030)
        .u32(static_cast<std::uint32_t>(stream.size()))
        .raw(stream)
        .data;
}

inline std::vector<std::uint8_t> chunk(std::string_view id, const std::vector<std::uint8_t>& body)
{
    Bytes b;
    b.chars(id).u32(static_cast<std::uint32_t>(body.size())).raw(body);
    if (body.size() % 2) b.u8({0});
    return b.data;
}

inline std::vector<std::uint8_t> fmtBody(int tag, int channels, std::uint32_t rate, int bits, int blockAlign = -1)
{
    if (blockAlign < 0) blockAlign = channels * bits / 8;
    return Bytes()
        .u16(static_cast<std::uint16_t>(tag))
        .u16(static_cast<std::uint16_t>(channels))
        .u32(rate)
        .u32(rate * static_cast<std::uint32_t>(blockAlign))
        .u16(static_cast<std::uint16_t>(blockAlign))
        .u16(static_cast<std::uint16_t>(bits))
        .data;
}

// "RIFF", the size of what follows, "WAVE" and the chunks as given.
inline std::vector<std::uint8_t> riff(std::initializer_list<std::vector<std::uint8_t>> chunks)
{
    Bytes body;
    body.chars("WAVE");
    for (const auto& c : chunks) body.raw(c);
    return Bytes().chars("RIFF").u32(static_cast<std::uint32_t>(body.data.size())).raw(body.data).data;
}

// A valid 16-bit mono image of the given samples at 22050 Hz.
inline std::vector<std::uint8_t> smallWave(std::initializer_list<std::int16_t> samples = {0, 1000, -1000, 0})
{
    Bytes data;
    for (std::int16_t s : samples) data.u16(static_cast<std::uint16_t>(s));
    return riff({chunk("fmt ", fmtBody(1, 1, 22050, 16)), chunk("data", data.data)});
}
