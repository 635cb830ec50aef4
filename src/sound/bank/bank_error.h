#pragma once

#include <stdexcept>
#include <string>

namespace tarvika {

// A wave image that is not a playable RIFF WAVE.
class WaveInvalid : public std::runtime_error {
public:
    WaveInvalid() : std::runtime_error("Wave is invalid") {}
};

// A sound bank file whose container cannot be read: "<file> is damaged: <detail>".
class SoundBankDamaged : public std::runtime_error {
public:
    explicit SoundBankDamaged(const std::string& detail, const std::string& file = "sounds.dat")
        : std::runtime_error(file + " is damaged: " + detail), detail_(detail)
    {
    }
    const std::string& detail() const { return detail_; }

private:
    std::string detail_;
};

}  // namespace tarvika
