#include "host/qt_held_input.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>

namespace tarvika {

HeldInput::HeldInput()
{
    QCoreApplication::instance()->installEventFilter(this);
    // Both signals come at the start of an event loop pass, waiting or not.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &HeldInput::release);
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, &HeldInput::release);
}

HeldInput::~HeldInput() = default;

bool HeldInput::eventFilter(QObject* watched, QEvent* event)
{
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (waits_ == 0 || !key || event->spontaneous()) return false;
    held_.push_back({watched, std::unique_ptr<QEvent>(event->clone())});
    return true;
}

void HeldInput::release()
{
    if (waits_ > 0) return;
    if (skippedInput_) {
        skippedInput_ = false;
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
    }
    while (!held_.empty()) {
        Held held = std::move(held_.front());
        held_.pop_front();
        if (held.receiver) QCoreApplication::postEvent(held.receiver, held.event.release());
    }
}

}  // namespace tarvika
