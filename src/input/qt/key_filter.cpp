#include "input/qt/key_filter.h"

#include "input/qt/qt_key_event.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace tarvika {

QtKeyFilter::QtKeyFilter(KeyHandlers& handlers, QObject* parent) : QObject(parent), handlers_(handlers) {}

void QtKeyFilter::watchWindow(QWidget* window)
{
    window->installEventFilter(this);
}

void QtKeyFilter::watch(QWidget* widget)
{
    keyWidgets_.insert(widget);
    widget->installEventFilter(this);
}

bool QtKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
                       event->type() == QEvent::ShortcutOverride;
    // A key a widget ignores travels on to its parent: only the widgets that take keys count.
    if (isKey && !keyWidgets_.contains(watched)) return false;

    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        const auto* qtKey = static_cast<QKeyEvent*>(event);
        const KeyEvent key = toKeyEvent(*qtKey);
        held_.press(key.vk, key.scanCode);
        bool swallow = handlers_.keyDown(key);
        // Alt with a letter is a menu's mnemonic, not a typed character.
        if (!key.text.empty() && !(qtKey->modifiers() & Qt::AltModifier)) handlers_.keyPress(key.text);
        return swallow;
    }
    case QEvent::KeyRelease: {
        const auto* qtKey = static_cast<QKeyEvent*>(event);
        if (qtKey->isAutoRepeat()) return true;
        const KeyEvent key = toKeyEvent(*qtKey);
        if (!held_.release(key.vk, key.scanCode)) return false;
        handlers_.keyUp(key);
        return false;
    }
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
    case QEvent::Hide: held_.clear(); return false;
    default: return false;
    }
}

}  // namespace tarvika
