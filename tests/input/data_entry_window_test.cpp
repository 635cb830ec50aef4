#include "dialog_keys.h"
#include "dialog_world.h"
#include "input/data_entry_window.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>
#include <limits>

namespace tarvika {

using test::Heard;

class CountingReview final : public ScreenReview {
public:
    void openvirtualscreen() override { ++openings; }
    int openings = 0;
};

// Counts the requests; the test process goes on.
class CountingEnd final : public ProgramEnd {
public:
    void saveAndEnd() override { ++requests; }
    int requests = 0;
};

// Sends real key events to the data entry dialog while INPUT waits in it.
class DataEntryWindowTest : public QObject {
    Q_OBJECT

    struct Session : test::DialogWorld {
        CountingReview review;
        CountingEnd end;
        DataEntryModel model{{speech, sounds, echo, review, input, languagebase, reader}};
        DataEntryWindow dialog{model, end};
    };

    // Asks for a line; `keys` run once the dialog is shown and active.
    static std::optional<std::string> askWith(Session& s, const std::function<void(DataEntryWindow&)>& keys,
                                              const std::string& question = "your name?")
    {
        QTimer::singleShot(0, &s.dialog, [&] {
            QApplication::setActiveWindow(&s.dialog);
            if (QTest::qWaitForWindowActive(&s.dialog)) keys(s.dialog);
            else qWarning("the dialog never became active");
            // A failed check inside must not leave the dialog waiting.
            if (s.dialog.isVisible()) s.dialog.reject();
        });
        return s.dialog.askLine(question);
    }
    static void key(DataEntryWindow& d, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(d.focusWidget(), k, modifiers);
    }
    static void send(QWidget* to, QEvent::Type type, Qt::Key k, bool autoRepeat)
    {
        QKeyEvent event(type, k, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(to, &event);
    }

private slots:
    void createdWithCaptionsAndAnUnlimitedBox()
    {
        Session s;
        QCOMPARE(s.dialog.windowTitle(), QString("Enter data"));
        QCOMPARE(s.dialog.Enterbitbtn->text(), QString("&OK"));
        QVERIFY(s.dialog.Enterbitbtn->isDefault());
        QCOMPARE(s.dialog.exitprogrambtn->text(), QString("E&xit program"));
        QCOMPARE(s.dialog.inputedit->maxLength(), std::numeric_limits<int>::max());
    }

    void typedKeysEchoAndTheCaretIsSpokenAfterItMoves()
    {
        Session s;
        Heard heard;
        const auto line = askWith(s, [&](DataEntryWindow& d) {
            QTest::keyClicks(d.inputedit, "ab");
            key(d, Qt::Key_Left);
            key(d, Qt::Key_Home);
            key(d, Qt::Key_Left);
            key(d, Qt::Key_Left);
            heard = s.heard;
            key(d, Qt::Key_Return);
        });
        QCOMPARE(heard, (Heard{"char a", "char b", "char b", "char a", "char a", "char a", "sound beep"}));
        QVERIFY(line.has_value());
        QCOMPARE(*line, std::string("ab"));
    }

    // Assistive technology names the box by the question being asked, or by the dialog's caption.
    void theBoxIsNamedByTheQuestion()
    {
        Session s;
        QString named;
        askWith(s, [&](DataEntryWindow& d) { named = d.inputedit->accessibleName(); });
        QCOMPARE(named, QString("your name?"));
        askWith(s, [&](DataEntryWindow& d) { named = d.inputedit->accessibleName(); }, "");
        QCOMPARE(named, QString("Enter data"));
    }

    // With the braille keyboard, F and D held type the cell "12" at the first release; other letters
    // type nothing, Backspace and Enter still edit and confirm.
    void brailleChordIsInsertedAtTheCaretAndOtherLettersTypeNothing()
    {
        Session s;
        s.input.braillemode = true;
        s.input.brailletable.brlchars[0] = {"", "b", "12"};
        s.input.brailletable.brlcharcount = 1;
        const auto line = askWith(s, [&](DataEntryWindow& d) {
            const auto chord = [&] {
                QTest::keyPress(d.inputedit, Qt::Key_F);
                QTest::keyPress(d.inputedit, Qt::Key_D);
                QTest::keyRelease(d.inputedit, Qt::Key_F);
                QTest::keyRelease(d.inputedit, Qt::Key_D);
            };
            QTest::keyClicks(d.inputedit, "xq");
            chord();
            QTest::keyClick(d.inputedit, Qt::Key_F);  // no cell of its own in this table
            chord();
            QTest::keyClick(d.inputedit, Qt::Key_Backspace);
            key(d, Qt::Key_Return);
        });
        QVERIFY(line.has_value());
        QCOMPARE(*line, std::string("b"));
    }

    void escapeIsEchoedAndNeitherClosesNorClears()
    {
        Session s;
        bool stillOpen = false;
        const auto line = askWith(s, [&](DataEntryWindow& d) {
            QTest::keyClicks(d.inputedit, "x");
            s.heard.clear();
            key(d, Qt::Key_Escape);
            stillOpen = d.isVisible() && d.inputedit->text() == "x";
        });
        QVERIFY(stillOpen);
        QCOMPARE(s.heard, Heard{"char \x1b"});
        QVERIFY(!line.has_value());
    }

    void focusSpeechFollowsTabAndBackAndStartsSilentAtEachOpening()
    {
        Session s;
        Heard heard;
        askWith(s, [&](DataEntryWindow& d) {
            QTest::keyClicks(d.inputedit, "Jan");
            s.heard.clear();
            key(d, Qt::Key_Tab);
            QCOMPARE(d.focusWidget(), d.Enterbitbtn);
            key(d, Qt::Key_Backtab);
            heard = s.heard;
        });
        QCOMPARE(heard, (Heard{"char \t", "say OK", "say Jan"}));
        s.heard.clear();
        askWith(s, [](DataEntryWindow&) {});
        QVERIFY(s.heard.empty());
    }

    void enterAndSpacePressTheFocusedButtonAndOkStaysTheDefault()
    {
        Session s;
        QStringList faults;
        askWith(s, [&](DataEntryWindow& d) { faults = test::checkButtonKeys(d); });
        QCOMPARE(faults, QStringList());
    }

    // Enter on the exit button, reached with Tab, saves and ends; F8 in the box takes the line.
    void exitButtonTakesEnterAndF8ConfirmsTheLine()
    {
        Session s;
        Heard heard;
        askWith(s, [&](DataEntryWindow& d) {
            key(d, Qt::Key_Tab);
            key(d, Qt::Key_Tab);
            heard = s.heard;
            key(d, Qt::Key_Return);
        });
        QCOMPARE(heard, (Heard{"char \t", "say OK", "say Exit program"}));
        QCOMPARE(s.end.requests, 1);
        const auto line = askWith(s, [](DataEntryWindow& d) {
            QTest::keyClicks(d.inputedit, "Eva");
            key(d, Qt::Key_F8);
        });
        QVERIFY(line.has_value());
        QCOMPARE(*line, std::string("Eva"));
    }

    // A close from the window manager (its close button, or Alt+F4, which it keeps) ends the
    // program as Alt+F4 does; the dialog stays open if ending fails.
    void aWindowManagersCloseEndsTheProgram()
    {
        Session s;
        bool stillOpen = false;
        askWith(s, [&](DataEntryWindow& d) {
            d.close();
            stillOpen = d.isVisible();
        });
        QCOMPARE(s.end.requests, 1);
        QVERIFY(stillOpen);
    }

    void upOpensTheReviewAndAltF4OrTheExitButtonEndTheProgram()
    {
        Session s;
        askWith(s, [&](DataEntryWindow& d) {
            key(d, Qt::Key_Up);
            key(d, Qt::Key_Up, Qt::AltModifier);
            key(d, Qt::Key_F4, Qt::AltModifier);
            d.exitprogrambtn->click();
        });
        QCOMPARE(s.review.openings, 1);
        QCOMPARE(s.end.requests, 2);
    }

    void onlyTheLastReleaseOfAHeldKeyIsAKeyUp()
    {
        Session s;
        Heard heard;
        askWith(s, [&](DataEntryWindow& d) {
            QTest::keyClicks(d.inputedit, "ab");
            d.inputedit->setCursorPosition(0);
            s.heard.clear();
            send(d.inputedit, QEvent::KeyRelease, Qt::Key_Left, false);  // pressed before the dialog opened
            send(d.inputedit, QEvent::KeyPress, Qt::Key_Right, false);
            send(d.inputedit, QEvent::KeyRelease, Qt::Key_Right, true);
            send(d.inputedit, QEvent::KeyPress, Qt::Key_Right, true);
            send(d.inputedit, QEvent::KeyRelease, Qt::Key_Right, false);
            heard = s.heard;
        });
        QCOMPARE(heard, Heard{"sound click2"});  // the caret reached the end: one click, no beep
    }
};

}  // namespace tarvika

QTEST_MAIN(tarvika::DataEntryWindowTest)
#include "data_entry_window_test.moc"
