#include "input/qt/key_filter.h"

#include "input/keys/virtual_keys.h"
#include "input/qt/qt_key_event.h"
#include "text/cp1250.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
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
    // On X and Wayland a key event carries its keysym, which the compose table is written in.
    const QString platform = QGuiApplication::platformName();
    if (platform == "xcb" || platform.startsWith("wayland")) composer_ = std::make_unique<DeadKeyComposer>();
    control.installEventFilter(this);
}

QtKeyFilter::~QtKeyFilter() = default;

void QtKeyFilter::clear()
{
    forgetKeys();
    heldBack_.clear();
}

void QtKeyFilter::forgetKeys()
{
    held_.clear();
    committedKeyDown_ = false;
    if (composer_) composer_->reset();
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
        if (event->type() == QEvent::WindowDeactivate) forgetKeys();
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
        if (forwarding_) return false;
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyRelease && keyEvent->isAutoRepeat()) return false;
        return dispatch(*event, event->type() == QEvent::KeyPress);
    }
    case QEvent::InputMethod:
        // Only committed text is typed; a composition still under way stays the input method's.
        if (static_cast<QInputMethodEvent*>(event)->commitString().isEmpty()) return false;
        return dispatch(*event, true);
    case QEvent::InputMethodQuery:
        return composer_ && answerQuery(*static_cast<QInputMethodQueryEvent*>(event));
    case QEvent::FocusOut:
        forgetKeys();
        return false;
    default:
        return false;
    }
}

bool QtKeyFilter::dispatch(QEvent& event, bool isPress)
{
    if (depth_ > 0 || (!heldBack_.empty() && !replaying_)) {
        if (isPress) handlers_.keyArrivedDuringWait();
        heldBack_.emplace_back(event.clone());
        if (depth_ == 0) handleHeldBack();
        return true;
    }
    ++depth_;
    const bool consumed = event.type() == QEvent::InputMethod ? handleCommit(static_cast<QInputMethodEvent&>(event))
                                                              : handleKey(static_cast<QKeyEvent&>(event));
    --depth_;
    // Held-back keys follow once the control has taken this one.
    if (depth_ == 0 && !heldBack_.empty())
        QMetaObject::invokeMethod(this, [this] { handleHeldBack(); }, Qt::QueuedConnection);
    return consumed;
}

bool QtKeyFilter::handleKey(QKeyEvent& keyEvent)
{
    if (keyEvent.type() == QEvent::KeyPress) {
        releaseCommittedKey();
        KeyEvent key = withHeldModifiers(toKeyEvent(keyEvent));
        const bool repeat = held_.press(key.vk, key.scanCode);
        const std::optional<std::string> composed =
            composer_ && !repeat ? composer_->press(keyEvent.nativeVirtualKey()) : std::nullopt;
        if (composed) key.text = utf8ToCp1250(*composed);
        handlers_.keyDown(key);
        // A composed letter that the run-time cannot hold even as a base letter types nothing.
        if (key.text.empty() || isAccelerator(keyEvent)) return composed.has_value() && key.text.empty();
        const bool toControl = handlers_.keyPress(key.text.front());
        // The control gets what the run-time holds: a letter it cannot hold comes as its base letter.
        const std::string held = cp1250ToUtf8(key.text);
        if (!composed && held == keyEvent.text().toStdString()) return !toControl;
        if (toControl) forwardWithText(keyEvent, held);
        return true;
    }
    const KeyEvent key = toKeyEvent(keyEvent);
    if (!held_.release(key.vk, key.scanCode)) {
        // The key whose press the input method took comes up.
        releaseCommittedKey();
        return false;
    }
    handlers_.keyUp(withHeldModifiers(key));
    return false;
}

bool QtKeyFilter::handleCommit(QInputMethodEvent& event)
{
    releaseCommittedKey();
    const std::string typed = utf8ToCp1250(event.commitString().toStdString());
    std::string kept;
    for (const char character : typed) {
        KeyEvent key = withHeldModifiers({});
        key.vk = vk::Packet;
        key.text = std::string(1, character);
        handlers_.keyDown(key);
        if (handlers_.keyPress(character)) kept += character;
    }
    committedKeyDown_ = !typed.empty();
    const std::string keptUtf8 = cp1250ToUtf8(kept);
    if (keptUtf8 == event.commitString().toStdString()) return false;
    if (kept.empty() && event.preeditString().isEmpty()) return true;
    event.setCommitString(QString::fromStdString(keptUtf8), event.replacementStart(),
                          event.replacementLength());
    return false;
}

void QtKeyFilter::releaseCommittedKey()
{
    if (!committedKeyDown_) return;
    committedKeyDown_ = false;
    KeyEvent key = withHeldModifiers({});
    key.vk = vk::Packet;
    handlers_.keyUp(key);
}

bool QtKeyFilter::answerQuery(QInputMethodQueryEvent& query)
{
    // The control answers what it knows, but takes no input method.
    if (!(query.queries() & Qt::ImEnabled)) return false;
    control_.event(&query);
    query.setValue(Qt::ImEnabled, false);
    query.accept();
    return true;
}

void QtKeyFilter::forwardWithText(const QKeyEvent& press, const std::string& utf8)
{
    QKeyEvent typed(QEvent::KeyPress, press.key(), press.modifiers(), press.nativeScanCode(), press.nativeVirtualKey(),
                    press.nativeModifiers(), QString::fromStdString(utf8), press.isAutoRepeat());
    forwarding_ = true;
    QCoreApplication::sendEvent(&control_, &typed);
    forwarding_ = false;
}

void QtKeyFilter::handleHeldBack()
{
    if (replaying_ || depth_ > 0) return;
    replaying_ = true;
    while (!heldBack_.empty() && depth_ == 0) {
        std::unique_ptr<QEvent> next = std::move(heldBack_.front());
        heldBack_.pop_front();
        // Through the filter again, then to the control as if it had just arrived.
        QCoreApplication::sendEvent(&control_, next.get());
    }
    replaying_ = false;
}

}  // namespace tarvika
