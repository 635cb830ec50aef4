#include "input/qt/key_filter.h"

#include "input/keys/virtual_keys.h"
#include "input/qt/qt_key_event.h"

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
    case QEvent::KeyPress: {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const KeyEvent key = withHeldModifiers(toKeyEvent(*keyEvent));
        held_.press(key.vk, key.scanCode);
        handlers_.keyDown(key);
        if (key.text.empty() || isAccelerator(*keyEvent)) return false;
        return !handlers_.keyPress(key.text.front());
    }
    case QEvent::KeyRelease: {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (keyEvent->isAutoRepeat()) return false;
        const KeyEvent key = toKeyEvent(*keyEvent);
        if (!held_.release(key.vk, key.scanCode)) return false;
        handlers_.keyUp(withHeldModifiers(key));
        return false;
    }
    case QEvent::FocusOut:
        held_.clear();
        return false;
    default:
        return false;
    }
}

}  // namespace tarvika
