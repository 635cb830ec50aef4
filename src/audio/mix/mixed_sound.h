#pragma once

#include "audio/mix/frame.h"
#include "audio/mix/wave.h"

#include <memory>
#include <vector>

namespace tarvika {

// One play of a wave placed on the audio clock: from its start it plays at its rate and gain
// (either may change from a later frame on); it ends where a play-once wave runs out, or after a
// fade of kFadeFrames from wherever the wave stands when it is stopped.
class MixedSound {
public:
    // Every end that is not the wave's own fades over this: 1.5 ms, short enough to be a cut, long
    // enough not to click.
    static constexpr Frame kFadeFrames = kMixRate * 3 / 2000;

    // `rate`: wave frames per second of the mix.
    MixedSound(std::shared_ptr<const Wave> wave, bool looped, Frame start, double rate, float gain);

    Frame start() const { return start_; }
    bool looped() const { return looped_; }
    // The frame after the last one it sounds in (kForever while a looped sound has no end).
    Frame end() const;

    // Fades out from `at` on; an end that comes earlier stays.
    void stopFrom(Frame at);
    // Ends at `at` exactly, the fade just before it; earlier or later than the end it had.
    void endAt(Frame at);
    void setRate(Frame from, double rate);
    void setGain(Frame from, float gain);

    // Adds frames [from, from + count) into interleaved stereo.
    void mixInto(Frame from, float* stereo, int count) const;

private:
    struct Segment {
        Frame from;
        double step;  // wave frames per frame of the mix
        float gain;
    };
    const Segment& segmentAt(Frame frame) const;
    void addSegment(Frame from, double step, float gain);
    double phaseAt(Frame frame) const;
    Frame naturalEnd() const;
    float sample(double position, int channel) const;

    std::shared_ptr<const Wave> wave_;
    bool looped_;
    Frame start_;
    Frame fadeFrom_ = kForever;
    std::vector<Segment> segments_;  // the first at start_
    Frame naturalEnd_ = kForever;
};

}  // namespace tarvika
