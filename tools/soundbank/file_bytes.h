#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarvika {

// The whole file. Throws FileError when it cannot be read, and std::runtime_error when it is larger
// than `maxSize` (checked before reading).
std::vector<std::uint8_t> readFileBytes(const std::string& path, std::size_t maxSize);
// Replaces `path` atomically (replaceFileAtomically). Throws FileError.
void writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace tarvika
