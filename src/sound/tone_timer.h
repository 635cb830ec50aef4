#pragma once

#include <functional>

namespace tarvika {

// The main window's one-shot timer as the tone player uses it. An interval of 0 never ticks.
class ToneTimer {
public:
    virtual ~ToneTimer() = default;
    virtual void setOnTick(std::function<void()> onTick) = 0;
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
};

}  // namespace tarvika
