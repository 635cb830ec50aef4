#pragma once

#include <stdexcept>
#include <string>

namespace tarvika {

// A wave image that is not a playable RIFF WAVE.
class WaveInvalid : public std::runtime_error {
public:
    WaveInvalid() : std::runtime_error("Wave is invalid") {}
};

// A sound bank file whose container cannot be read.
class SoundBankDamaged : public std::runtime_error {
public:
    explicit SoundBankDamaged(const std::string& detail) : std::runtime_error("sounds.dat is damaged: " + detail) {}
};

}  // namespace tarvika
