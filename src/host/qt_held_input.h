#pragma once

#include <QObject>
#include <QPointer>

#include <deque>
#include <memory>

class QEvent;

namespace tarvika {

// Keeps the key events that reach the application as posted events while a wait takes no input,
// and posts them again, in their order, once no such wait runs. It also wakes the event loop's
// first pass outside such waits: Qt's xcb event source holds back the input it skipped until the
// dispatcher is woken, which only new X events or posted events do. (A wake right after each wait
// would make the next wait of a row return at once, and a row of short waits spin.) The window system's own key
// events stay in its queue during such a wait; these are the ones that arrive another way: the
// accessibility bridge hands every key to the screen reader first and posts it back when the
// reader lets it through.
class HeldInput final : public QObject {
public:
    HeldInput();
    ~HeldInput() override;

    // Marks a wait that takes no input; they may nest.
    void enterWait() { ++waits_; }
    void leaveWait()
    {
        if (--waits_ == 0) skippedInput_ = true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    // Posts the kept events once no wait runs; the event loop calls it before every pass.
    void release();

    int waits_ = 0;
    bool skippedInput_ = false;
    std::deque<Held> held_;
};

}  // namespace tarvika
