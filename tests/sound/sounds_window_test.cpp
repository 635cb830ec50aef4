/*
 * Operates the sounds dialog through simulated key presses and clicks and checks the widgets, the
 * accessibility data, the spoken announcements and the state behind them. Each test builds its own
 * Session, and runCommand() calls the model's soundsClick(), which shows the dialog; the test's
 * callback runs from a timer inside that call and acts as the user. Checks on what outlasts the
 * dialog follow after runCommand() returns.
 */
#include "dialog_keys.h"
#include "dialog_world.h"
#include "recording_announcer.h"
#include "sound/sounds_window.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace tarvika {

namespace {

struct VoiceItem final : VoiceCommandItem {
    void enableVoiceCommand(bool on) override { enabled.push_back(on); }
    std::vector<bool> enabled;
};

// One complete set-up of world, settings file, models and dialog. The folder precedes the settings
// that point into it, and the dialog follows the model it is built from, so destruction in reverse
// order takes the users down first.
struct Session : test::DialogWorld {
    QTemporaryDir folder;
    Settings settings{folder.filePath("t.ini").toStdString()};
    VoiceModel voice{{speechState, binding, speech, settings, languagebase, host, reader}};
    test::RecordingAnnouncer announcer;
    SoundsModel model{
        {speechState, soundState, input.braillemode, sounds, binding, voice, settings, languagebase, host, announcer}};
    SoundsWindow dialog{model};
    VoiceItem voiceItem;

    int previews() const { return static_cast<int>(std::count(heard.begin(), heard.end(), "tone snd11")); }
};

QAccessibleInterface* accessible(QWidget* w)
{
    return QAccessible::queryAccessibleInterface(w);
}

}  // namespace

// Real key and mouse events in the sounds dialog while the Sounds command shows it.
class SoundsWindowTest : public QObject {
    Q_OBJECT

    // Runs the Sounds command; `user` acts once the dialog is shown and active.
    static void runCommand(Session& s, const std::function<void(SoundsWindow&)>& user)
    {
        // soundsClick() blocks until the dialog closes, so the user's part is queued first and
        // runs from the dialog's own event loop. The lambda may capture by reference because the
        // locals of this call are still alive then.
        QTimer::singleShot(0, &s.dialog, [&] {
            QApplication::setActiveWindow(&s.dialog);
            if (QTest::qWaitForWindowActive(&s.dialog)) user(s.dialog);
            else qWarning("the dialog never became active");
            // A failed check inside must not leave the dialog waiting.
            if (s.dialog.isVisible()) s.dialog.reject();
        });
        s.model.soundsClick(s.dialog, s.voiceItem);
    }
    // The key goes to whatever has the focus at that moment, so a Tab sent before decides which
    // control the next key reaches.
    static void key(SoundsWindow& d, Qt::Key k) { QTest::keyClick(d.focusWidget(), k); }

private slots:
    void enterAndSpacePressTheFocusedButton()
    {
        Session s;
        QStringList faults;
        // The faults are collected here and compared outside, because a failing QCOMPARE in the
        // lambda would only return from the lambda.
        runCommand(s, [&](SoundsWindow& d) { faults = test::checkButtonKeys(d); });
        QCOMPARE(faults, QStringList());
    }

    void everyControlHasANameAndShowsItsState()
    {
        Session s;
        s.soundState.sndvolume = -550;
        runCommand(s, [&](SoundsWindow& d) {
            QCOMPARE(d.windowTitle(), QString("Sounds settings"));
            const struct {
                QWidget* control;
                const char* name;
            } cases[] = {{d.voicecheckbox, "Use the voice"}, {d.tarvikasoundschk, "Tarvika sounds"},
                         {d.sndvoltrackbar, "Sound volume"}, {d.okbitbtn, "OK"},
                         {d.cancelbitbtn, "Cancel"}};
            for (const auto& c : cases) QCOMPARE(accessible(c.control)->text(QAccessible::Name), QString(c.name));
            for (QWidget* box : {static_cast<QWidget*>(d.voicecheckbox), static_cast<QWidget*>(d.tarvikasoundschk)}) {
                QVERIFY(accessible(box)->state().checkable);
                QVERIFY(accessible(box)->state().checked);
            }
            // -550 is shown as (10000 - 550) / 100 = 94, cut from 94.5; position 94 stands for
            // -600, which stays even after Escape.
            QCOMPARE(accessible(d.sndvoltrackbar)->valueInterface()->currentValue().toInt(), 94);
            key(d, Qt::Key_Escape);
        });
        QCOMPARE(s.soundState.sndvolume, -600);
    }

    // Without a screen reader the dialog says its caption and each control the focus reaches, and
    // the new state of a box the user checks or clears.
    void captionAndControlsAreSaidAsTheFocusMoves()
    {
        Session s;
        runCommand(s, [&](SoundsWindow& d) {
            key(d, Qt::Key_Tab);
            key(d, Qt::Key_Space);
            key(d, Qt::Key_Space);
            // The four steps go to the volume bar, OK, Cancel and round to the first box, which is
            // then said without the dialog's caption.
            for (int i = 0; i < 4; ++i) key(d, Qt::Key_Tab);
            key(d, Qt::Key_Escape);
        });
        QCOMPARE(s.announcer.said, (std::vector<std::string>{"Sounds settings | Use the voice checked",
                                                             "Tarvika sounds checked", "not checked", "checked",
                                                             "Sound volume 100", "OK", "Cancel",
                                                             "Use the voice checked"}));
    }

    void clearingDeviceSoundsByKeyDisablesTheBarAtOnceAndSilencesOnlyOnOk()
    {
        Session s;
        runCommand(s, [&](SoundsWindow& d) {
            QCOMPARE(d.focusWidget(), d.voicecheckbox);
            key(d, Qt::Key_Tab);
            QCOMPARE(d.focusWidget(), d.tarvikasoundschk);
            key(d, Qt::Key_Space);
            QVERIFY(!d.sndvoltrackbar->isEnabled());
            QVERIFY(!accessible(d.tarvikasoundschk)->state().checked);
            QVERIFY(s.soundState.tarvikasounds);
            key(d, Qt::Key_Space);
            QVERIFY(d.sndvoltrackbar->isEnabled());
            key(d, Qt::Key_Space);
            QTest::mouseClick(d.voicecheckbox, Qt::LeftButton);
            QVERIFY(!d.voicecheckbox->isChecked());
            key(d, Qt::Key_Return);
        });
        QVERIFY(!s.dialog.isVisible());
        QVERIFY(!s.soundState.tarvikasounds);
        QVERIFY(!s.speechState.voiceallowed);
        QCOMPARE(s.voiceItem.enabled, std::vector<bool>{false});
        const GeneralSettings stored = s.settings.loadgeneralsettings({}, true);
        QVERIFY(!stored.tarvikasounds);
        QVERIFY(!stored.voiceallowed);

        runCommand(s, [&](SoundsWindow& d) {
            QVERIFY(!d.sndvoltrackbar->isEnabled());
            QVERIFY(!d.tarvikasoundschk->isChecked());
            key(d, Qt::Key_Escape);
        });
    }

    void volumeKeysApplyAtOnceAndPreviewOnlyWhileTheDialogIsActive()
    {
        Session s;
        // (10000 - 2050) / 100 gives position 79, so Right moves to 80, which is -2000, and Page
        // Up moves ten on to 90, which is -1000.
        s.soundState.sndvolume = -2050;
        int previewsBeforeTheUser = -1;
        runCommand(s, [&](SoundsWindow& d) {
            previewsBeforeTheUser = s.previews();
            d.sndvoltrackbar->setFocus(Qt::TabFocusReason);
            key(d, Qt::Key_Right);
            QCOMPARE(s.soundState.sndvolume, -2000);
            QCOMPARE(s.previews(), 1);
            key(d, Qt::Key_PageUp);
            QCOMPARE(s.soundState.sndvolume, -1000);
            QCOMPARE(s.previews(), 2);

            QEvent deactivate(QEvent::WindowDeactivate);
            // Sent straight to the dialog, the event tells it that it is inactive while keys can
            // still be delivered: the volume moves on to -900, but no third preview is heard.
            QCoreApplication::sendEvent(&d, &deactivate);
            key(d, Qt::Key_Right);
            QCOMPARE(s.soundState.sndvolume, -900);
            QCOMPARE(s.previews(), 2);
            QTest::mouseClick(d.cancelbitbtn, Qt::LeftButton);
        });
        QCOMPARE(previewsBeforeTheUser, 0);
        // Opening moved the bar to position 79, which stands for -2100.
        QCOMPARE(s.soundState.sndvolume, -2100);
    }
};

}  // namespace tarvika

// Builds main() with a QApplication for the test object. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tarvika::SoundsWindowTest)
#include "sounds_window_test.moc"
