#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tarvika {

// Little-endian numbers in byte buffers. Readers take `size` bytes from `at`; the caller has
// checked that they are there.

inline std::uint64_t readLittleEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;) value = value << 8 | bytes[at + i];
    return value;
}

inline std::uint16_t readLe16(std::span<const std::uint8_t> bytes, std::size_t at = 0)
{
    return static_cast<std::uint16_t>(readLittleEndian(bytes, at, 2));
}

inline std::uint32_t readLe32(std::span<const std::uint8_t> bytes, std::size_t at = 0)
{
    return static_cast<std::uint32_t>(readLittleEndian(bytes, at, 4));
}

// Appends the low `size` bytes of `value`, lowest first.
inline void appendLittleEndian(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Overwrites `size` bytes at `at`, which are there.
inline void storeLittleEndian(std::span<std::uint8_t> bytes, std::size_t at, std::uint64_t value, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void appendLe16(std::vector<std::uint8_t>& out, std::uint16_t value) { appendLittleEndian(out, value, 2); }
inline void appendLe32(std::vector<std::uint8_t>& out, std::uint32_t value) { appendLittleEndian(out, value, 4); }

}  // namespace tarvika
