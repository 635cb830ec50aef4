#include "audio/mix/mixed_sound.h"

#include "audio/mix/resample.h"

#include <algorithm>
#include <cmath>

namespace tarvika {

MixedSound::MixedSound(std::shared_ptr<const Wave> wave, bool looped, Frame start, double rate, float gain)
    : wave_(std::move(wave)), looped_(looped), start_(start)
{
    segments_.push_back({start_, rate / kMixRate, gain});
    naturalEnd_ = naturalEnd();
}

Frame MixedSound::end() const
{
    const Frame faded = fadeFrom_ >= kForever ? kForever : fadeFrom_ + kFadeFrames;
    return std::min(naturalEnd_, faded);
}

void MixedSound::stopFrom(Frame at)
{
    // Stopped before it began: it never sounds.
    fadeFrom_ = std::min(fadeFrom_, std::max(at, start_ - kFadeFrames));
}

void MixedSound::endAt(Frame at)
{
    fadeFrom_ = std::max(at - kFadeFrames, start_ - kFadeFrames);
}

void MixedSound::setRate(Frame from, double rate)
{
    addSegment(from, rate / kMixRate, segmentAt(from).gain);
}

void MixedSound::setGain(Frame from, float gain)
{
    addSegment(from, segmentAt(from).step, gain);
}

const MixedSound::Segment& MixedSound::segmentAt(Frame frame) const
{
    std::size_t k = 0;
    while (k + 1 < segments_.size() && segments_[k + 1].from <= frame) ++k;
    return segments_[k];
}

void MixedSound::addSegment(Frame from, double step, float gain)
{
    from = std::max(from, start_);
    // A change replaces whatever was set to happen after it.
    std::erase_if(segments_, [&](const Segment& s) { return s.from > from; });
    if (segments_.back().from == from)
        segments_.back() = {from, step, gain};
    else
        segments_.push_back({from, step, gain});
    naturalEnd_ = naturalEnd();
}

double MixedSound::phaseAt(Frame frame) const
{
    double phase = 0;
    for (std::size_t k = 0; k < segments_.size() && segments_[k].from < frame; ++k) {
        const Frame until = k + 1 < segments_.size() ? std::min(segments_[k + 1].from, frame) : frame;
        phase += segments_[k].step * static_cast<double>(until - segments_[k].from);
    }
    return phase;
}

Frame MixedSound::naturalEnd() const
{
    if (looped_) return kForever;
    const auto length = static_cast<double>(wave_->frames());
    double phase = 0;
    for (std::size_t k = 0; k < segments_.size(); ++k) {
        const Segment& s = segments_[k];
        const bool last = k + 1 == segments_.size();
        const double span = last ? 0 : static_cast<double>(segments_[k + 1].from - s.from);
        if (s.step > 0 && (last || phase + s.step * span >= length))
            return s.from + static_cast<Frame>(std::ceil((length - phase) / s.step));
        phase += s.step * span;
    }
    return kForever;
}

float MixedSound::sample(double position, int channel) const
{
    const std::int64_t frames = wave_->frames();
    const int channels = wave_->channels;
    const float* samples = wave_->samples.data() + channel;
    const auto i = static_cast<std::int64_t>(position);
    // Most positions have their four neighbours inside the wave.
    if (i >= 1 && i + 2 < frames) {
        const float* p = samples + (i - 1) * channels;
        return cubic(static_cast<float>(position - static_cast<double>(i)), p[0], p[channels], p[2 * channels],
                     p[3 * channels]);
    }
    // A looped position lies within the wave; the cubic's neighbours wrap around its ends.
    return interpolate(position, [&](std::int64_t k) {
        if (looped_) {
            k = ((k % frames) + frames) % frames;
        } else if (k < 0 || k >= frames) {
            return 0.0f;
        }
        return samples[k * channels];
    });
}

void MixedSound::mixInto(Frame from, float* stereo, int count) const
{
    const Frame first = std::max(from, start_);
    const Frame last = std::min(from + count, end());
    if (first >= last || wave_->frames() == 0) return;
    const auto length = static_cast<double>(wave_->frames());
    double phase = phaseAt(first);
    if (looped_) phase = std::fmod(phase, length);
    std::size_t k = 0;
    while (k + 1 < segments_.size() && segments_[k + 1].from <= first) ++k;
    const bool stereoWave = wave_->channels == 2;
    for (Frame i = first; i < last; ++i) {
        while (k + 1 < segments_.size() && segments_[k + 1].from <= i) ++k;
        float gain = segments_[k].gain;
        if (i >= fadeFrom_) gain *= std::max(0.0f, 1.0f - static_cast<float>(i - fadeFrom_ + 1) / kFadeFrames);
        float* out = stereo + 2 * (i - from);
        if (stereoWave) {
            out[0] += gain * sample(phase, 0);
            out[1] += gain * sample(phase, 1);
        } else {
            const float centre = gain * kCentrePan * sample(phase, 0);
            out[0] += centre;
            out[1] += centre;
        }
        phase += segments_[k].step;
        if (looped_)
            while (phase >= length) phase -= length;
    }
}

}  // namespace tarvika
