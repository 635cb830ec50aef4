#pragma once

#include "input/keys/key_event.h"
#include "input/keys/key_state_table.h"
#include "input/qt/dead_key_composer.h"

#include <QInputMethodEvent>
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
// Letters typed with dead keys are composed here, from the keys in the order they come (an input
// method would compose them as the keys reach the X connection, ahead of keys still waiting to be
// handled): the dead key goes down typing nothing, and the letter's key types the composed letter.
// Input methods are therefore refused where dead keys can be composed here. Text that an input
// method commits all the same is a typed key too: each character goes down and is typed at once,
// with the virtual-key code vk::Packet, and comes up at the next release of a key the table does
// not hold (the key whose press the input method took), or before the next key goes down.
// A handler may wait for speech with window events running; a key event that arrives meanwhile is
// held back and handled after the waiting one, so that typed characters reach the control in the
// order they were typed.
class QtKeyFilter final : public QObject {
public:
    QtKeyFilter(QObject& control, KeyHandlers& handlers);
    ~QtKeyFilter() override;

    // The control's window: its deactivation empties the table.
    void watchWindow(QWidget* window);
    const KeyStateTable& held() const { return held_; }
    // Forgets the held keys and any key held back for a handler that was waiting.
    void clear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyEvent withHeldModifiers(KeyEvent key) const;
    // Handles a key or committed text now, or holds it back while another handler waits.
    bool dispatch(QEvent& event, bool isPress);
    bool handleKey(QKeyEvent& event);
    bool handleCommit(QInputMethodEvent& event);
    // The key-up of the last committed text, if it is still down.
    void releaseCommittedKey();
    // Keeps input methods away where dead keys are composed here.
    bool answerQuery(QInputMethodQueryEvent& query);
    // Sends the control the key press with `utf8` in place of the text Qt gave it.
    void forwardWithText(const QKeyEvent& press, const std::string& utf8);
    void forgetKeys();
    void handleHeldBack();

    QObject& control_;
    KeyHandlers& handlers_;
    KeyStateTable held_;
    int depth_ = 0;  // key handlers running (a waiting one lets further events in)
    std::deque<std::unique_ptr<QEvent>> heldBack_;
    bool replaying_ = false;
    std::unique_ptr<DeadKeyComposer> composer_;  // where the platform gives key presses their keysyms
    bool forwarding_ = false;
    bool committedKeyDown_ = false;  // committed text went down; its key-up is still to come
};

// Asks the X server not to send a release before every auto-repeated press, so that only real
// releases arrive. Does nothing on other platforms.
void useDetectableAutoRepeat();

}  // namespace tarvika
