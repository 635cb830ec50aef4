#pragma once

#include "messages/user_error.h"

#include <stdexcept>
#include <string>

namespace tarvika {

// A wave image that is not a playable RIFF WAVE.
class WaveInvalid : public std::runtime_error, public Localized {
public:
    static constexpr MessageId kMessage = MessageId::WaveInvalid;
    WaveInvalid() : std::runtime_error(inEnglish({kMessage, {}})) {}
    std::string localizedText(int base) const override { return localized(base, {kMessage, {}}); }
};

// A sound bank file whose container cannot be read: "<file> is damaged: <detail>". The detail is
// for the log; the user is told which file is damaged.
class SoundBankDamaged : public std::runtime_error, public Localized {
public:
    static constexpr MessageId kMessage = MessageId::FileDamaged;
    explicit SoundBankDamaged(const std::string& detail, const std::string& file = "sounds.dat")
        : std::runtime_error(inEnglish({kMessage, {file, detail}})), detail_(detail), file_(file)
    {
    }
    const std::string& detail() const { return detail_; }
    std::string localizedText(int base) const override { return localized(base, {kMessage, {file_, detail_}}); }

private:
    std::string detail_;
    std::string file_;
};

}  // namespace tarvika
