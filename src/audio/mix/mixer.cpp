#include "audio/mix/mixer.h"

#include <algorithm>
#include <cmath>

namespace tarvika {

Mixer::SoundId Mixer::start(Frame at, std::shared_ptr<const Wave> wave, bool looped, double rate, float gain)
{
    const SoundId id = nextId_++;
    sounds_.emplace(id, MixedSound(std::move(wave), looped, at, rate, gain));
    return id;
}

MixedSound* Mixer::sound(SoundId id)
{
    const auto found = sounds_.find(id);
    return found == sounds_.end() ? nullptr : &found->second;
}

const MixedSound* Mixer::sound(SoundId id) const
{
    const auto found = sounds_.find(id);
    return found == sounds_.end() ? nullptr : &found->second;
}

std::vector<Mixer::SoundId> Mixer::loopedSoundingAt(Frame at) const
{
    std::vector<SoundId> found;
    for (const auto& [id, sound] : sounds_)
        if (sound.looped() && sound.start() <= at && sound.end() > at) found.push_back(id);
    return found;
}

void Mixer::render(Frame from, std::int16_t* stereo, int count) const
{
    const auto samples = static_cast<std::size_t>(count) * 2;
    const Frame to = from + count;
    const bool sounds = speech_.soundsIn(from, to) || std::any_of(sounds_.begin(), sounds_.end(), [&](const auto& e) {
                            return e.second.start() < to && e.second.end() > from;
                        });
    if (!sounds) {
        std::fill_n(stereo, samples, std::int16_t{0});
        return;
    }
    scratch_.assign(samples, 0.0f);
    for (const auto& [id, sound] : sounds_) sound.mixInto(from, scratch_.data(), count);
    speech_.mixInto(from, scratch_.data(), count);
    for (std::size_t i = 0; i < samples; ++i) {
        const float v = std::clamp(scratch_[i] * 32768.0f, -32768.0f, 32767.0f);
        stereo[i] = static_cast<std::int16_t>(v >= 0 ? v + 0.5f : v - 0.5f);
    }
}

Frame Mixer::quietFrom() const
{
    Frame quiet = std::max<Frame>(speech_.end(), 0);
    for (const auto& [id, sound] : sounds_) quiet = std::max(quiet, sound.end());
    return quiet;
}

void Mixer::forgetBefore(Frame frame)
{
    std::erase_if(sounds_, [&](const auto& entry) { return entry.second.end() <= frame; });
    speech_.forgetBefore(frame);
}

}  // namespace tarvika
