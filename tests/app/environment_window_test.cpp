/*
 * Types keys into a modal language and screen reader dialog and checks what they leave in the
 * shared state, the settings file and the host's message list. runCommand() queues the keys on a
 * timer and then opens the dialog, whose own event loop delivers them. Checks inside a key lambda
 * therefore see the dialog live, and checks after runCommand() see what it left once closed. The
 * tests share one settings path, which init() clears before each of them.
 */
#include "app/environment_window.h"
#include "dialog_keys.h"
#include "host/sim_host.h"
#include "recording_announcer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <functional>

namespace tarvika {

// Drives the environment dialog with keys while it runs modally.
class EnvironmentWindowTest : public QObject {
    Q_OBJECT

    // The dialog over its own state and settings file, and a host that records message boxes.
    struct Session {
        // Members are built in the order they are declared, whatever this list says. The dialog
        // has to stay below the state, settings, reader and announcer it is given, and it is
        // destroyed before them.
        explicit Session(const QString& ini) : settings(ini.toStdString()), dialog(app, settings, reader, announcer) {}
        AppState app;
        Settings settings;
        ScreenReader reader;
        test::RecordingAnnouncer announcer;
        EnvironmentWindow dialog;
        SimHost host;
    };

    QString iniPath() const { return QDir::tempPath() + "/environment_window_test.ini"; }

    // Runs the Environment command; `keys` are typed into the dialog once it is shown.
    void runCommand(EnvironmentWindow& dialog, SimHost& host, const std::function<void(EnvironmentWindow&)>& keys)
    {
        // The timer has to be queued before the command: environmentClick() blocks while the
        // dialog is open, and this callback first runs inside the dialog's event loop. That
        // blocking also keeps the references captured here valid.
        QTimer::singleShot(0, &dialog, [&] {
            QApplication::setActiveWindow(&dialog);
            if (QTest::qWaitForWindowActive(&dialog)) keys(dialog);
            // A failed check inside must not leave the dialog waiting.
            if (dialog.isVisible()) dialog.reject();
        });
        dialog.environmentClick(host);
    }
    static void key(EnvironmentWindow& dialog, Qt::Key k)
    {
        // The target is looked up for each key, because a Tab or arrow key just before may have
        // moved the focus.
        QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
        QTest::keyClick(target, k);
    }
    static QString text(const char* utf8) { return QString::fromUtf8(utf8); }

private slots:
    // Qt Test calls this slot before each test function, so a test that finds the file knows its
    // own dialog or settings wrote it.
    void init() { QFile::remove(iniPath()); }

    // The language is stored before the dialog is built, so construction alone must carry 3000
    // from the file into the application state and the captions.
    void createdWithTheLanguagesAndCaptions()
    {
        AppState app;
        Settings settings(iniPath().toStdString());
        settings.savelanguage(3000);
        ScreenReader reader;
        test::RecordingAnnouncer announcer;
        EnvironmentWindow dialog(app, settings, reader, announcer);
        QCOMPARE(app.languagebase, 3000);
        const auto buttons = dialog.languagebuttons->buttons();
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(buttons[0]->text(), text("Čeština"));
        QCOMPARE(buttons[1]->text(), text("English"));
        QCOMPARE(buttons[2]->text(), text("Slovenčina"));
        // The first button is selected although Slovak is stored. Construction does not match the
        // selection to the language; running the command does, and there 3000 gives index 2.
        QCOMPARE(dialog.itemIndex(), 0);
        QCOMPARE(dialog.windowTitle(), text("Nastavenie prostredia"));
        QCOMPARE(dialog.languagergroup->title(), text("&jazyk"));
        QCOMPARE(dialog.okbitbtn->text(), text("&Ok"));
        QCOMPARE(dialog.cancelbitbtn->text(), text("Zrušiť"));
        QCOMPARE(dialog.size(), QSize(481, 315));
        QCOMPARE(dialog.readergroup->title(), text("Čí&tačka obrazovky"));
        QCOMPARE(dialog.readerbuttons->buttons().size(), 3);
    }

    // The screen reader mode applies and is stored on OK, and only when it changed; the dialog
    // says its caption and each control the focus reaches.
    void screenReaderModeTakesEffectOnOkAndTheFocusIsSaid()
    {
        Session session(iniPath());
        auto& [app, settings, reader, announcer, dialog, host] = session;
        // Set in memory, not in the file, so that the spoken texts come in English.
        app.languagebase = 2000;
        runCommand(dialog, host, [](EnvironmentWindow& d) {
            key(d, Qt::Key_Tab);
            key(d, Qt::Key_Down);
            key(d, Qt::Key_Down);
            key(d, Qt::Key_Return);
        });
        QCOMPARE(reader.mode(), ScreenReaderMode::Never);
        QCOMPARE(settings.loadScreenReaderMode(), ScreenReaderMode::Never);
        // Four entries for four focus stops: the opening, the Tab and two Down keys. The group's
        // name is said on entering the group and left out when moving inside it.
        QCOMPARE(announcer.said, (std::vector<std::string>{"environment settings | Language English",
                                                           "Screen reader Automatic, as the desktop says",
                                                           "Always", "Never"}));

        // The dialog reopens on the stored third mode. Up moves to the second, and Escape must
        // drop that choice.
        runCommand(dialog, host, [](EnvironmentWindow& d) {
            QVERIFY(d.readerbuttons->buttons()[2]->isChecked());
            key(d, Qt::Key_Tab);
            key(d, Qt::Key_Up);
            key(d, Qt::Key_Escape);
        });
        QCOMPARE(reader.mode(), ScreenReaderMode::Never);

        // With the file gone, OK creates it again for the language. The reader is still on Never,
        // so loading Automatic, the value for a missing entry, shows that the mode was not written
        // along.
        QFile::remove(iniPath());
        runCommand(dialog, host, [](EnvironmentWindow& d) { key(d, Qt::Key_Return); });
        QVERIFY(QFile::exists(iniPath()));
        // An unchanged mode is not written.
        QCOMPARE(settings.loadScreenReaderMode(), ScreenReaderMode::Automatic);
    }

    void pickingEnglishChangesCaptionsAtOnceAndOkStoresIt()
    {
        Session session(iniPath());
        auto& [app, settings, reader, announcer, dialog, host] = session;
        runCommand(dialog, host, [](EnvironmentWindow& d) {
            QCOMPARE(d.itemIndex(), 0);
            key(d, Qt::Key_Down);
            QCOMPARE(d.itemIndex(), 1);
            QCOMPARE(d.windowTitle(), text("environment settings"));
            QCOMPARE(d.okbitbtn->text(), text("&OK"));
            key(d, Qt::Key_Return);
        });
        QCOMPARE(app.languagebase, 2000);
        QCOMPARE(settings.loadlanguage(), 2000);
        // The message comes on OK and is already worded in the newly picked language.
        QCOMPARE(host.messages().size(), std::size_t(1));
        QCOMPARE(host.messages()[0], std::string("Your changes will be applied after you restart the program."));
    }

    void enterAndSpacePressTheFocusedButton()
    {
        Session session(iniPath());
        QStringList faults;
        // The faults are collected here and compared after the dialog has closed, since a failing
        // QCOMPARE inside the lambda would return from the lambda alone and not from the test.
        runCommand(session.dialog, session.host, [&](EnvironmentWindow& d) { faults = test::checkButtonKeys(d); });
        QCOMPARE(faults, QStringList());
    }

    // OK stores the language even when it ends where it began, as the file's existence shows. The
    // restart message depends on a real change, so going down and back up brings none.
    void pickingEnglishThenCzechStoresCzechWithoutMessage()
    {
        Session session(iniPath());
        auto& [app, settings, reader, announcer, dialog, host] = session;
        runCommand(dialog, host, [](EnvironmentWindow& d) {
            key(d, Qt::Key_Down);
            key(d, Qt::Key_Up);
            QCOMPARE(d.itemIndex(), 0);
            key(d, Qt::Key_Return);
        });
        QCOMPARE(settings.loadlanguage(), 1000);
        QVERIFY(QFile::exists(iniPath()));
        QVERIFY(host.messages().empty());
    }

    void cancelWritesNothingButTheLanguageStaysPicked()
    {
        Session session(iniPath());
        auto& [app, settings, reader, announcer, dialog, host] = session;
        runCommand(dialog, host, [](EnvironmentWindow& d) {
            key(d, Qt::Key_Down);
            key(d, Qt::Key_Escape);
        });
        // Picking a button changes the application state at once and Escape does not undo it; what
        // Escape prevents is the write to the file.
        QCOMPARE(app.languagebase, 2000);
        QVERIFY(!QFile::exists(iniPath()));
        QVERIFY(host.messages().empty());
    }

    void commandSelectsTheCurrentLanguageWithTheIndexRule()
    {
        // The cases fit whole thousands less one, held at 2: 2500 gives 2 - 1 = 1, 9000 stops at
        // 2, and 500 gives 0 - 1 = -1, which is no button's index.
        const struct {
            int base;
            int index;
        } cases[] = {{3000, 2}, {2500, 1}, {9000, 2}, {500, -1}};
        for (const auto& c : cases) {
            Session session(iniPath());
            auto& [app, settings, reader, announcer, dialog, host] = session;
            app.languagebase = c.base;
            // No case expects -2, so keys that were never delivered fail the comparison instead of
            // passing for the valid -1.
            int seen = -2;
            runCommand(dialog, host, [&](EnvironmentWindow& d) {
                seen = d.itemIndex();
                key(d, Qt::Key_Escape);
            });
            QCOMPARE(seen, c.index);
        }
    }
};

}  // namespace tarvika

// Supplies main() with the QApplication that widgets need. The moc include has to follow because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(tarvika::EnvironmentWindowTest)
#include "environment_window_test.moc"
