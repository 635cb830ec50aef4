#pragma once

#include "input/keys/key_event.h"
#include "input/keys/key_state_table.h"

#include <QKeyEvent>
#include <QObject>

#include <deque>
#include <memory>

class QWidget;

namespace tarvika {

// A window's key handlers for one of its controls, in the terms they are written in.
class KeyHandlers {
public:
    virtual ~KeyHandlers() = default;
    // Every press, auto-repeats included, before the control handles it.
    virtual void keyDown(const KeyEvent& key) = 0;
    // A press that types a character; false keeps the character from the control.
    virtual bool keyPress(char typed) = 0;
    // The release of a key that was held, after the control has handled its press.
    virtual void keyUp(const KeyEvent& key) = 0;
    // A key arrived while a handler still waits (for speech or a tone): cut what sounds now, so
    // that the wait ends; the key itself is handled as soon as the waiting handler has returned.
    virtual void keyArrivedDuringWait() = 0;
};

// Turns a control's Qt key events into key-down, key-press and key-up, and keeps the table of held
// keys those handlers read. Shift, Ctrl and Alt count as held when the event says so or the table
// does. The table forgets every key when the control loses the focus, when its window is
// deactivated (a modal dialog took the keys) and on clear(); a release of a key it does not hold
// is ignored, and so is X's synthetic release of an auto-repeat. Keys without Ctrl reach the
// control before any shortcut, except Alt with a letter or digit, which stays an accelerator (and,
// as on the original platform, types no character).
// A handler may wait for speech with window events running; a key event that arrives meanwhile is
// held back and handled after the waiting one, so that typed characters reach the control in the
// order they were typed.
class QtKeyFilter final : public QObject {
public:
    QtKeyFilter(QObject& control, KeyHandlers& handlers);

    // The control's window: its deactivation empties the table.
    void watchWindow(QWidget* window);
    const KeyStateTable& held() const { return held_; }
    // Forgets the held keys and any key held back for a handler that was waiting.
    void clear()
    {
        held_.clear();
        heldBack_.clear();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyEvent withHeldModifiers(KeyEvent key) const;
    bool handleKey(QKeyEvent& event);
    void handleHeldBack();

    QObject& control_;
    KeyHandlers& handlers_;
    KeyStateTable held_;
    int depth_ = 0;  // key handlers running (a waiting one lets further events in)
    std::deque<std::unique_ptr<QKeyEvent>> heldBack_;
    bool replaying_ = false;
};

// Asks the X server not to send a release before every auto-repeated press, so that only real
// releases arrive. Does nothing on other platforms.
void useDetectableAutoRepeat();

}  // namespace tarvika
