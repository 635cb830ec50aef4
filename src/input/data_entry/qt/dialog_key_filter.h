#pragma once

#include "input/keys/key_event.h"
#include "input/keys/key_state_table.h"

#include <QObject>


namespace tarvika {

// A dialog's key handlers for one of its controls, in the terms they are written in.
class DialogKeyHandlers {
public:
    virtual ~DialogKeyHandlers() = default;
    // Every press, auto-repeats included, before the control handles it.
    virtual void keyDown(const KeyEvent& key) = 0;
    // A press that types a character; false keeps the character from the control.
    virtual bool keyPress(char typed) = 0;
    // The release of a key that was held, after the control has handled its press.
    virtual void keyUp(const KeyEvent& key) = 0;
};

// Turns a control's Qt key events into key-down, key-press and key-up. Shift, Ctrl and Alt count
// as held when the event says so or the held-key table does. The table forgets every key when the
// control loses the focus and when the dialog opens (clear()); a release of a key it does not hold
// (pressed before the dialog took the keys) is ignored, and so is X's synthetic release of an
// auto-repeat. Keys without Ctrl reach the control before any shortcut, except Alt with a letter
// or digit, which stays a button's accelerator.
class DialogKeyFilter final : public QObject {
public:
    DialogKeyFilter(QObject& control, DialogKeyHandlers& handlers);

    void clear() { held_.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyEvent withHeldModifiers(KeyEvent key) const;

    DialogKeyHandlers& handlers_;
    KeyStateTable held_;
};

}  // namespace tarvika
