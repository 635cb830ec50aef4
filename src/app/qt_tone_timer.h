#pragma once

#include "sound/tone_timer.h"

#include <QTimer>

namespace tarvika {

// The main window's timer as the tone player's one-shot timer. An interval of 0 never ticks.
class QtToneTimer final : public ToneTimer {
public:
    void attach(QTimer* timer);
    void setOnTick(std::function<void()> onTick) override { onTick_ = std::move(onTick); }
    void start(int intervalMs) override;
    void stop() override;

private:
    QTimer* timer_ = nullptr;
    std::function<void()> onTick_;
};

}  // namespace tarvika
