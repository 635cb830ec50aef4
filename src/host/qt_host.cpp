#include "host/qt_host.h"

#include "host/qt_text.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QLocale>
#include <QMessageBox>
#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <ctime>
#include <thread>

namespace tarvika {

QtHost::QtHost()
{
    // Without an application there is no event loop to hold input back from.
    if (QCoreApplication::instance()) heldInput_ = std::make_unique<HeldInput>();
}

QtHost::~QtHost() = default;

void QtHost::handle(QEventLoop::ProcessEventsFlags flags, int ms)
{
    ++depth_;
    if (ms < 0) {
        QCoreApplication::processEvents(flags);
    } else if (ms == 0) {
        QCoreApplication::processEvents(flags & ~QEventLoop::WaitForMoreEvents);
    } else {
        // The timer's event wakes the loop if nothing else does first; it dies with this call.
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        wake.start(ms);
        QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
    }
    --depth_;
}

void QtHost::processEvents()
{
    handle(QEventLoop::AllEvents, -1);
}

void QtHost::waitForEvents()
{
    handle(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, -1);
}

void QtHost::waitForEventsFor(int ms)
{
    handle(QEventLoop::AllEvents, ms);
}

void QtHost::withoutInput(const std::function<void()>& wait)
{
    if (heldInput_) heldInput_->enterWait();
    wait();
    // The next pass that takes input is woken, so the input skipped here is handled there.
    if (heldInput_) heldInput_->leaveWait();
}

void QtHost::waitForNonInputEventsFor(int ms)
{
    withoutInput([this, ms] { handle(QEventLoop::ExcludeUserInputEvents, ms > 0 ? ms : 0); });
}

void QtHost::post(std::function<void()> fn)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

void QtHost::sleepMs(int ms)
{
    if (ms <= 0) return;
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    withoutInput([this, ms] {
        // Each pass returns after whatever event it handled; the timer of the last pass ends it.
        const std::int64_t end = monotonicMs() + ms;
        for (std::int64_t left = ms; left > 0; left = end - monotonicMs())
            handle(QEventLoop::ExcludeUserInputEvents, static_cast<int>(left));
    });
}

LocalTime QtHost::localTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return {parts.tm_hour, parts.tm_min, parts.tm_sec};
}

std::int64_t QtHost::monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::uint32_t QtHost::performanceCounter()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const auto ticks = static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u + static_cast<std::uint64_t>(ts.tv_nsec);
    return static_cast<std::uint32_t>(ticks);
}

char QtHost::decimalSeparator()
{
    const std::string point = utf8ToCp1250(QLocale::system().decimalPoint().toStdString());
    return point.size() == 1 ? point[0] : '.';
}

void QtHost::showError(const std::string& cp1250Text)
{
    boxes_.show(QMessageBox::Critical, cp1250Text);
}

void QtHost::showMessage(const std::string& cp1250Text)
{
    boxes_.show(QMessageBox::Information, cp1250Text);
}

}  // namespace tarvika
