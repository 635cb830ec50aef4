#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarvika {

// Throws std::runtime_error with the path and the reason.
std::vector<std::uint8_t> readFileBytes(const std::string& path);
// Writes a temporary file beside `path` and renames it over `path`, so a failed write leaves the
// old file whole. Throws std::runtime_error.
void writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace tarvika
