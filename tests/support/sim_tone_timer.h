/*
 * Turns a tone timer's start into a function scheduled on the simulated host, so ticks come as
 * simulated time moves on, and leaves its last settings readable for tests.
 */
#pragma once

#include "host/sim_host.h"
#include "sound/tone_timer.h"

namespace tarvika::test {

// The one-shot timer on simulated time; an interval of 0 never ticks.
class SimToneTimer final : public ToneTimer {
public:
    explicit SimToneTimer(SimHost& host) : host_(host) {}

    void setOnTick(std::function<void()> onTick) override { onTick_ = std::move(onTick); }
    void start(int intervalMs) override
    {
        // Functions scheduled by earlier starts are not withdrawn; their older number makes them
        // do nothing after a restart or stop.
        const int generation = ++generation_;
        enabled = true;
        lastInterval = intervalMs;
        if (intervalMs <= 0) return;
        host_.schedule(host_.now() + intervalMs, [this, generation] {
            if (generation == generation_ && enabled && onTick_) onTick_();
        });
    }
    void stop() override
    {
        ++generation_;
        enabled = false;
    }

    bool enabled = false;
    int lastInterval = -1;

private:
    SimHost& host_;
    std::function<void()> onTick_;
    int generation_ = 0;
};

}  // namespace tarvika::test
