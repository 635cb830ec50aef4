#pragma once

#include "sound/bank/wave_item.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarvika {

// A sound bank file is a resource (header: 0xFF, type 10, name, flags, size) holding an object
// stream of one wave collection component; its "List" collection holds the items.

// The largest bank file that is read; larger ones are refused as damaged.
constexpr std::size_t kMaxSoundBankSize = std::size_t{256} << 20;

// Reads the items in stored order. Throws SoundBankDamaged, naming `fileName`, when the container is
// damaged or too large, and WaveInvalid when an item carries no playable RIFF WAVE.
std::vector<WaveItem> readSoundBank(std::span<const std::uint8_t> bytes, const std::string& fileName = "sounds.dat");

// As readSoundBank, from the file at `path`, named by that path; throws FileError when it cannot be read.
std::vector<WaveItem> loadSoundBankFile(const std::string& path);

// The bank file holding `items` in this order. Throws std::length_error for a name or wave too
// long for the container.
std::vector<std::uint8_t> writeSoundBank(const std::vector<WaveItem>& items);

}  // namespace tarvika
