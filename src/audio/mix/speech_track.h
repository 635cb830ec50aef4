#pragma once

#include "audio/mix/frame.h"

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace tarvika {

// Speech on the audio clock: mono samples that play one after another from where the first of a
// run was placed. Samples that arrive while the run still plays continue it without a gap; a run
// that has played out is followed by a new one wherever it is placed.
class SpeechTrack {
public:
    // Adds samples of `rate` per second. They continue the last run when it still sounds at
    // `from` or later; otherwise they start a new run at `from`. Returns the first frame whose
    // mix changed.
    Frame append(Frame from, std::span<const std::int16_t> samples, int rate);
    // The frame after the last sample appended, or -1 when nothing was.
    Frame end() const;
    // Every run fades out from `at` on (from wherever its wave stands); what comes after is dropped.
    void cut(Frame at);

    void mixInto(Frame from, float* stereo, int count) const;
    // Something sounds in frames [from, to).
    bool soundsIn(Frame from, Frame to) const;
    // Drops what sounds only before `frame`.
    void forgetBefore(Frame frame);

private:
    struct Run {
        Frame start = 0;
        double step = 1;            // samples per frame of the mix
        std::int64_t dropped = 0;   // samples forgotten from the front
        std::deque<float> samples;
        Frame fadeFrom = kForever;

        Frame endOfSamples() const;
        Frame end() const;
        void mixInto(Frame from, float* stereo, int count) const;
    };
    std::vector<Run> runs_;
};

}  // namespace tarvika
