#pragma once

#include <algorithm>

namespace tarvika {

// A track bar's state: a position held within its range. Each setter returns true when the
// position changed, which is when the bar's change handler runs, also when the program set it.
class TrackBar {
public:
    TrackBar() = default;
    TrackBar(int min, int max) : min_(min), max_(max) {}

    int min() const { return min_; }
    int max() const { return max_; }
    int position() const { return position_; }
    int frequency() const { return frequency_; }
    bool enabled() const { return enabled_; }

    bool setMax(int max)
    {
        max_ = max;
        min_ = std::min(min_, max_);
        return clampPosition();
    }
    bool setMin(int min)
    {
        min_ = min;
        max_ = std::max(max_, min_);
        return clampPosition();
    }
    bool setPosition(int position)
    {
        const int old = position_;
        position_ = std::clamp(position, min_, max_);
        return position_ != old;
    }
    void setFrequency(int frequency) { frequency_ = frequency; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

private:
    bool clampPosition() { return setPosition(position_); }

    int min_ = 0;
    int max_ = 10;
    int position_ = 0;
    int frequency_ = 1;
    bool enabled_ = true;
};

}  // namespace tarvika
