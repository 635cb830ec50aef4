#pragma once

#include "sound/bank/wave_item.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarvika {

// A sound bank file is a resource (header: 0xFF, type 10, name, flags, size) holding an object
// stream of one wave collection component; its "List" collection holds the items.

// Reads the items in stored order. Throws SoundBankDamaged when the container is damaged and
// WaveInvalid when an item carries no playable RIFF WAVE.
std::vector<WaveItem> readSoundBank(std::span<const std::uint8_t> bytes);

// As readSoundBank, from the file at `path`; throws std::runtime_error when it cannot be read.
std::vector<WaveItem> loadSoundBankFile(const std::string& path);

// The bank file holding `items` in this order. Throws std::length_error for a name or wave too
// long for the container.
std::vector<std::uint8_t> writeSoundBank(const std::vector<WaveItem>& items);

}  // namespace tarvika
