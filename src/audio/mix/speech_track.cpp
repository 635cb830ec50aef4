#include "audio/mix/speech_track.h"

#include "audio/mix/mixed_sound.h"
#include "audio/mix/resample.h"

#include <algorithm>
#include <cmath>

namespace tarvika {

namespace {

constexpr float kScale = 1.0f / 32768.0f;
// The cubic reads two samples on either side.
constexpr Frame kTaps = 2;

}  // namespace

Frame SpeechTrack::Run::endOfSamples() const
{
    return start + static_cast<Frame>(std::ceil(static_cast<double>(dropped + std::ssize(samples)) / step));
}

Frame SpeechTrack::Run::end() const
{
    const Frame faded = fadeFrom >= kForever ? kForever : fadeFrom + MixedSound::kFadeFrames;
    return std::min(endOfSamples(), faded);
}

void SpeechTrack::Run::mixInto(Frame from, float* stereo, int count) const
{
    const Frame first = std::max(from, start);
    const Frame last = std::min(from + count, end());
    const auto size = std::ssize(samples);
    for (Frame i = first; i < last; ++i) {
        const double position = static_cast<double>(i - start) * step - static_cast<double>(dropped);
        float value = interpolate(position, [&](std::int64_t k) { return k >= 0 && k < size ? samples[k] : 0.0f; });
        if (i >= fadeFrom)
            value *= std::max(0.0f, 1.0f - static_cast<float>(i - fadeFrom + 1) / MixedSound::kFadeFrames);
        value *= kCentrePan;
        float* out = stereo + 2 * (i - from);
        out[0] += value;
        out[1] += value;
    }
}

Frame SpeechTrack::append(Frame from, std::span<const std::int16_t> samples, int rate)
{
    const double step = static_cast<double>(rate) / kMixRate;
    Frame changed = from;
    if (!runs_.empty() && runs_.back().fadeFrom >= kForever && runs_.back().step == step &&
        runs_.back().endOfSamples() >= from) {
        // The last samples were mixed with nothing after them: they are mixed again.
        changed = runs_.back().endOfSamples() - kTaps;
    } else {
        Run run;
        run.start = from;
        run.step = step;
        runs_.push_back(std::move(run));
    }
    for (std::int16_t s : samples) runs_.back().samples.push_back(static_cast<float>(s) * kScale);
    return std::max(changed, runs_.back().start);
}

Frame SpeechTrack::end() const
{
    return runs_.empty() ? -1 : runs_.back().end();
}

void SpeechTrack::cut(Frame at)
{
    std::erase_if(runs_, [&](const Run& run) { return run.start >= at; });
    for (Run& run : runs_) {
        run.fadeFrom = std::min(run.fadeFrom, at);
        // Keep what the fade and the cubic around it still read.
        const auto needed = static_cast<std::int64_t>(
                                std::ceil(static_cast<double>(run.fadeFrom + MixedSound::kFadeFrames - run.start) * run.step)) +
                            kTaps - run.dropped;
        if (needed < std::ssize(run.samples)) run.samples.resize(static_cast<std::size_t>(std::max<std::int64_t>(needed, 0)));
    }
}

void SpeechTrack::mixInto(Frame from, float* stereo, int count) const
{
    for (const Run& run : runs_) run.mixInto(from, stereo, count);
}

bool SpeechTrack::soundsIn(Frame from, Frame to) const
{
    return std::any_of(runs_.begin(), runs_.end(), [&](const Run& run) { return run.start < to && run.end() > from; });
}

void SpeechTrack::forgetBefore(Frame frame)
{
    std::erase_if(runs_, [&](const Run& run) { return run.end() <= frame; });
    for (Run& run : runs_) {
        const auto unused =
            static_cast<std::int64_t>(static_cast<double>(frame - run.start) * run.step) - kTaps - run.dropped;
        if (unused <= 0) continue;
        const auto drop = std::min<std::int64_t>(unused, std::ssize(run.samples));
        run.samples.erase(run.samples.begin(), run.samples.begin() + drop);
        run.dropped += drop;
    }
}

}  // namespace tarvika
