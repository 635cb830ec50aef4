/*
 * Lends its list of rates by reference to each wave it prepares and on to each voice, so that
 * playing any voice appends to one shared log in the order of play.
 */
#pragma once

#include "sound/sound_port.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tarvika::test {

// Plays nothing; remembers the rate at which each sound started, whatever the wave.
class ToneLogPort final : public SoundPort {
public:
    std::unique_ptr<PreparedWave> prepare(const std::vector<std::uint8_t>&) override
    {
        // The wave refers to tones, so the port must outlive its waves and their voices.
        return std::make_unique<Wave>(tones);
    }
    std::vector<std::uint32_t> tones;

private:
    struct Voice final : SoundVoice {
        explicit Voice(std::vector<std::uint32_t>& log) : log(log) {}
        // Logs the rate set last, or 0 if none was set; playing again logs again.
        void play(bool) override { log.push_back(frequency); }
        void stop() override {}
        bool playing() const override { return false; }
        void setFrequency(std::uint32_t f) override { frequency = f; }
        void setVolume(std::int32_t) override {}
        void setPan(std::int32_t) override {}
        std::vector<std::uint32_t>& log;
        std::uint32_t frequency = 0;
    };
    struct Wave final : PreparedWave {
        explicit Wave(std::vector<std::uint32_t>& log) : log(log) {}
        std::unique_ptr<SoundVoice> newVoice() override { return std::make_unique<Voice>(log); }
        std::vector<std::uint32_t>& log;
    };
};

}  // namespace tarvika::test
