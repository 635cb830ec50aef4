#pragma once

#include "host/host.h"

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tarvika {

// The host on Qt's event loop: waits sleep in the loop until an event arrives.
class QtHost final : public Host {
public:
    void processEvents() override;
    void waitForEvents() override;
    void waitForEventsFor(int ms) override;
    void waitForNonInputEventsFor(int ms) override;
    bool insideWait() const override { return depth_ > 0; }
    void post(std::function<void()> fn) override;
    void sleepMs(int ms) override;

    LocalTime localTime() override;
    std::int64_t monotonicMs() override;
    std::uint32_t performanceCounter() override;
    char decimalSeparator() override;

    void showError(const std::string& cp1250Text) override;
    void showMessage(const std::string& cp1250Text) override;

    // The window a box belongs to when no window of the program is active (no window manager
    // has given one the focus yet).
    void setMainWindow(QWidget* window) { mainWindow_ = window; }

private:
    QWidget* boxParent() const;
    // Handles events as `flags` say, counted as a wait while it runs.
    void handle(QEventLoop::ProcessEventsFlags flags, int ms);

    QPointer<QWidget> mainWindow_;
    int depth_ = 0;  // waits on the stack
};

}  // namespace tarvika
