#pragma once

#include "input/keys/key_event.h"
#include "input/keys/key_state_table.h"

#include <QObject>
#include <QSet>

#include <string>

class QWidget;

namespace tarvika {

// A window's key handlers in the terms they are written in.
class KeyHandlers {
public:
    virtual ~KeyHandlers() = default;
    // Every press, an auto-repeated one too. Return true to keep the key from the widget.
    virtual bool keyDown(const KeyEvent& key) = 0;
    // The press typed a character (Windows-1250; may be a control character).
    virtual void keyPress(const std::string& typed) = 0;
    virtual void keyUp(const KeyEvent& key) = 0;
};

// Watches widgets' key events before the widgets see them, turns Qt's press and release into
// key-down, key-press and key-up, and keeps the table of held keys those handlers read. A release
// of a key the table does not hold (pressed before a dialog took the keys, or a synthetic
// auto-repeat release) never reaches the handlers; the table is emptied when the window loses the
// keys. Keys without Ctrl or Alt are not taken by shortcuts.
class QtKeyFilter final : public QObject {
public:
    QtKeyFilter(KeyHandlers& handlers, QObject* parent);

    // The window: its deactivation empties the table.
    void watchWindow(QWidget* window);
    // A widget that takes keys when it holds the keyboard focus.
    void watch(QWidget* widget);
    const KeyStateTable& held() const { return held_; }
    void forgetHeldKeys() { held_.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyHandlers& handlers_;
    KeyStateTable held_;
    QSet<QObject*> keyWidgets_;
};

// Asks the X server not to send a release before every auto-repeated press, so that only real
// releases arrive. Does nothing on other platforms.
void useDetectableAutoRepeat();

}  // namespace tarvika
