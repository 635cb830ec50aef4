#include "host/qt_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <ctime>
#include <string>

namespace tarvika {

namespace {

// Records the keys it receives, in order.
class KeyLog final : public QWidget {
public:
    std::string keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys += "+" + event->text().toStdString(); }
    void keyReleaseEvent(QKeyEvent* event) override { keys += "-" + event->text().toStdString(); }
};

void postKey(QWidget& to, QEvent::Type type, Qt::Key key, const char* text)
{
    QCoreApplication::postEvent(&to, new QKeyEvent(type, key, Qt::NoModifier, QString::fromLatin1(text)));
}

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

}  // namespace

// The host's sleep keeps the event loop going without taking input.
class QtHostSleepTest : public QObject {
    Q_OBJECT

private slots:
    // A timer is served during a sleep while the keys posted meanwhile wait for the next pass of
    // the event loop, in their order; the sleep lasts its time without spinning.
    void sleepServesTimersAndKeepsKeysInOrder()
    {
        QtHost host;
        KeyLog log;
        std::string seen;
        QTimer::singleShot(50, &log, [&] {
            seen = "timer during the sleep, keys so far '" + log.keys + "'";
            postKey(log, QEvent::KeyPress, Qt::Key_A, "a");
            postKey(log, QEvent::KeyRelease, Qt::Key_A, "a");
            postKey(log, QEvent::KeyPress, Qt::Key_B, "b");
        });
        QTimer::singleShot(120, &log, [&] { postKey(log, QEvent::KeyRelease, Qt::Key_B, "b"); });

        const std::int64_t start = host.monotonicMs();
        const double cpuBefore = cpuMs();
        host.sleepMs(300);
        const std::int64_t slept = host.monotonicMs() - start;
        const double cpu = cpuMs() - cpuBefore;

        QCOMPARE(seen, std::string("timer during the sleep, keys so far ''"));
        QCOMPARE(log.keys, std::string());
        QVERIFY2(slept >= 300 && slept < 600, std::to_string(slept).c_str());
        QVERIFY2(cpu < 100, ("the sleep used " + std::to_string(cpu) + " ms of CPU").c_str());

        host.processEvents();
        QCOMPARE(log.keys, std::string("+a-a+b-b"));
    }

    // The keys held back by short waits that take no input come at the next ordinary wait.
    void keysHeldAcrossShortWaitsComeAtTheNextWait()
    {
        QtHost host;
        KeyLog log;
        postKey(log, QEvent::KeyPress, Qt::Key_X, "x");
        // Each wait of a row waits its time: none returns at once because the one before it ended.
        const std::int64_t start = host.monotonicMs();
        const double cpuBefore = cpuMs();
        for (int i = 0; i < 20; ++i) host.waitForNonInputEventsFor(10);
        const std::int64_t waited = host.monotonicMs() - start;
        QVERIFY2(waited >= 190, std::to_string(waited).c_str());
        QVERIFY2(cpuMs() - cpuBefore < 60, "a row of short waits spins");
        QCOMPARE(log.keys, std::string());
        host.waitForEventsFor(50);
        QCOMPARE(log.keys, std::string("+x"));
    }
};

}  // namespace tarvika

QTEST_MAIN(tarvika::QtHostSleepTest)
#include "qt_host_sleep_test.moc"
