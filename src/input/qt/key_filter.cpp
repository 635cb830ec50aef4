#include "input/qt/key_filter.h"

#include "input/keys/virtual_keys.h"
#include "input/qt/qt_key_event.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace tarvika {

namespace {

bool isAccelerator(const QKeyEvent& event)
{
    const int key = event.key();
    return (event.modifiers() & Qt::AltModifier) &&
           ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9));
}

}  // namespace

QtKeyFilter::QtKeyFilter(QObject& control, KeyHandlers& handlers)
    : QObject(&control), control_(control), handlers_(handlers)
{
    control.installEventFilter(this);
}

void QtKeyFilter::watchWindow(QWidget* window)
{
    window->installEventFilter(this);
}

KeyEvent QtKeyFilter::withHeldModifiers(KeyEvent key) const
{
    key.shift = key.shift || held_.isDown(vk::Shift);
    key.ctrl = key.ctrl || held_.isDown(vk::Control);
    key.alt = key.alt || held_.isDown(vk::Menu);
    return key;
}

bool QtKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &control_) {
        // The window: a key it gets has travelled on from the control, which already handled it.
        if (event->type() == QEvent::WindowDeactivate) held_.clear();
        return false;
    }
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if ((keyEvent->modifiers() & Qt::ControlModifier) || isAccelerator(*keyEvent)) return false;
        keyEvent->accept();
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyRelease && keyEvent->isAutoRepeat()) return false;
        if (depth_ > 0 || (!heldBack_.empty() && !replaying_)) {
            if (event->type() == QEvent::KeyPress) handlers_.keyArrivedDuringWait();
            heldBack_.emplace_back(static_cast<QKeyEvent*>(keyEvent->clone()));
            if (depth_ == 0) handleHeldBack();
            return true;
        }
        ++depth_;
        const bool consumed = handleKey(*keyEvent);
        --depth_;
        // Held-back keys follow once the control has taken this one.
        if (depth_ == 0 && !heldBack_.empty())
            QMetaObject::invokeMethod(this, [this] { handleHeldBack(); }, Qt::QueuedConnection);
        return consumed;
    }
    case QEvent::FocusOut:
        held_.clear();
        return false;
    default:
        return false;
    }
}

bool QtKeyFilter::handleKey(QKeyEvent& keyEvent)
{
    if (keyEvent.type() == QEvent::KeyPress) {
        const KeyEvent key = withHeldModifiers(toKeyEvent(keyEvent));
        held_.press(key.vk, key.scanCode);
        handlers_.keyDown(key);
        if (key.text.empty() || isAccelerator(keyEvent)) return false;
        return !handlers_.keyPress(key.text.front());
    }
    const KeyEvent key = toKeyEvent(keyEvent);
    if (!held_.release(key.vk, key.scanCode)) return false;
    handlers_.keyUp(withHeldModifiers(key));
    return false;
}

void QtKeyFilter::handleHeldBack()
{
    if (replaying_ || depth_ > 0) return;
    replaying_ = true;
    while (!heldBack_.empty() && depth_ == 0) {
        std::unique_ptr<QKeyEvent> next = std::move(heldBack_.front());
        heldBack_.pop_front();
        // Through the filter again, then to the control as if it had just arrived.
        QCoreApplication::sendEvent(&control_, next.get());
    }
    replaying_ = false;
}

}  // namespace tarvika
