#pragma once

#include "audio/mix/frame.h"
#include "audio/mix/mixed_sound.h"
#include "audio/mix/speech_track.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

namespace tarvika {

// Everything that sounds, placed on the audio clock: the device sounds and the speech. Any
// stretch of frames not yet forgotten can be mixed, as often as asked, so what an output has
// queued can be mixed again after a change. Not thread-safe.
class Mixer {
public:
    using SoundId = std::uint64_t;

    SoundId start(Frame at, std::shared_ptr<const Wave> wave, bool looped, double rate, float gain);
    // Null when the sound has been forgotten.
    MixedSound* sound(SoundId id);
    const MixedSound* sound(SoundId id) const;
    // The looped sounds that have no end before `at`.
    std::vector<SoundId> loopedSoundingAt(Frame at) const;

    SpeechTrack& speech() { return speech_; }
    const SpeechTrack& speech() const { return speech_; }

    // Frames [from, from + count) as interleaved 16-bit stereo.
    void render(Frame from, std::int16_t* stereo, int count) const;
    // The frame from which nothing sounds (kForever while a looped sound has no end).
    Frame quietFrom() const;
    // Drops what sounds only before `frame`: it will not be mixed again.
    void forgetBefore(Frame frame);

private:
    std::map<SoundId, MixedSound> sounds_;
    SpeechTrack speech_;
    SoundId nextId_ = 1;
    mutable std::vector<float> scratch_;
};

}  // namespace tarvika
