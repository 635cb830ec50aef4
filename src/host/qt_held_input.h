#pragma once

#include <QObject>
#include <QPointer>

#include <deque>
#include <memory>

class QEvent;

namespace tarvika {

// Keeps the key events that reach the application as posted events while a wait takes no input,
// and posts them again, in their order, once no such wait runs. The window system's own key
// events stay in its queue during such a wait; these are the ones that arrive another way: the
// accessibility bridge hands every key to the screen reader first and posts it back when the
// reader lets it through.
class HeldInput final : public QObject {
public:
    HeldInput();
    ~HeldInput() override;

    // Marks a wait that takes no input; they may nest.
    void enterWait() { ++waits_; }
    void leaveWait() { --waits_; }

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
    std::deque<Held> held_;
};

}  // namespace tarvika
