/*
 * Sets the desktop's ScreenReaderEnabled property over the session bus and checks what a
 * ScreenReader reports while a ScreenReaderWatch feeds it. Each test sets the switch before
 * starting its watch, since the value outlives a test on the same bus. The answers arrive through
 * the event loop, so the checks retry instead of reading once.
 */
#include "host/qt_screen_reader_watch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTest>

namespace tarvika {

// The desktop's screen reader switch as the accessibility bus launcher of a private session bus
// keeps it (run under dbus-run-session).
class ScreenReaderWatchTest : public QObject {
    Q_OBJECT

    static void desktopSwitch(bool on)
    {
        QDBusMessage set = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                                          "org.freedesktop.DBus.Properties", "Set");
        set << QString("org.a11y.Status") << QString("ScreenReaderEnabled")
            << QVariant::fromValue(QDBusVariant(on));
        // The call blocks for up to 10 seconds until the bus answers, so the new value is set
        // before the test goes on.
        const QDBusMessage reply = QDBusConnection::sessionBus().call(set, QDBus::Block, 10000);
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    }

private slots:
    void followsTheDesktopInAutomaticMode()
    {
        desktopSwitch(false);
        ScreenReader reader;
        ScreenReaderWatch watch(reader);
        bool told = false;
        watch.whenKnown([&] { told = true; });
        // Registering the callback alone reports nothing; the state becomes known only after
        // start().
        QVERIFY(!told);
        watch.start();
        QTRY_VERIFY(told);
        QVERIFY(!reader.present());

        desktopSwitch(true);
        QTRY_VERIFY(reader.present());
        desktopSwitch(false);
        QTRY_VERIFY(!reader.present());
    }

    void readsASwitchAlreadyOnAndTheModeOverrulesIt()
    {
        desktopSwitch(true);
        ScreenReader reader;
        ScreenReaderWatch watch(reader);
        watch.start();
        QTRY_VERIFY(reader.known());
        QVERIFY(reader.present());
        reader.setMode(ScreenReaderMode::Never);
        QVERIFY(!reader.present());

        desktopSwitch(false);
        reader.setMode(ScreenReaderMode::Always);
        // The wait runs the event loop, so news of the switch going off can arrive and must not
        // undo Always.
        QTest::qWait(200);
        QVERIFY(reader.present());
        reader.setMode(ScreenReaderMode::Automatic);
        QTRY_VERIFY(!reader.present());
    }
};

}  // namespace tarvika

QTEST_GUILESS_MAIN(tarvika::ScreenReaderWatchTest)
#include "screen_reader_watch_test.moc"
