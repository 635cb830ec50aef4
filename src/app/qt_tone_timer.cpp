/*
 * Drives the tone callback from a borrowed Qt timer, which has to be attached before a start has
 * any effect.
 */
#include "app/qt_tone_timer.h"

namespace tarvika {

void QtToneTimer::attach(QTimer* timer)
{
    timer_ = timer;
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
        if (onTick_) onTick_();
    });
}

void QtToneTimer::start(int intervalMs)
{
    if (!timer_) return;
    // Stopping first means that an interval of 0 also cancels a pending tick.
    timer_->stop();
    if (intervalMs > 0) timer_->start(intervalMs);
}

void QtToneTimer::stop()
{
    if (timer_) timer_->stop();
}

}  // namespace tarvika
