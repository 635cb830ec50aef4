/*
 * Runs the real Qt dialog with its ReviewModel and sends it genuine key clicks, to check that the
 * editor moves the caret before the model speaks from it. openWith queues the key script and then
 * blocks in the modal loop until the dialog closes. Sounds made after the script, on closing, are
 * therefore in the session's `heard` list once it returns, and a test that wants just the key
 * sounds copies the list inside its script.
 */
#include "dialog_world.h"
#include "review/review_window.h"

#include <QTest>
#include <QTimer>

#include <functional>

namespace tarvika {

using test::Heard;

// Sends real key events to the review dialog while it runs modally.
class ReviewWindowTest : public QObject {
    Q_OBJECT

    struct Session : test::DialogWorld {
        Session()
        {
            runtime.screen.putLine(0, "First line");
            runtime.screen.putLine(1, "Second");
        }
        // Declared before the dialog, which is built on it and must be destroyed first.
        ReviewModel review{{runtime, speech, speechState, sounds, echo, languagebase, reader}};
        ReviewWindow dialog{review};
    };

    // Opens the review; `keys` run once the dialog is shown, with what the opening made heard forgotten.
    static void openWith(Session& s, const std::function<void(ReviewWindow&)>& keys)
    {
        // Queued before the opening call because that call does not return until the dialog
        // closes. The zero timer fires inside the modal loop, and the captured references are
        // still alive then.
        QTimer::singleShot(0, &s.dialog, [&] {
            s.heard.clear();
            keys(s.dialog);
            // A failed check inside must not leave the dialog waiting.
            if (s.dialog.isVisible()) s.dialog.reject();
        });
        s.review.openvirtualscreen();
    }

private slots:
    void createdWithCaptionsAndACloseButtonOutOfTheTabOrder()
    {
        Session s;
        QCOMPARE(s.dialog.windowTitle(), QString("Screen"));
        QCOMPARE(s.dialog.virtualscrmemo->accessibleName(), QString("Screen"));
        QCOMPARE(s.dialog.closebitbtn->text(), QString("&Close"));
        QVERIFY(s.dialog.closebitbtn->isDefault());
        QCOMPARE(s.dialog.closebitbtn->focusPolicy(), Qt::NoFocus);
        QVERIFY(s.dialog.virtualscrmemo->isReadOnly());
        QCOMPARE(s.dialog.virtualscrmemo->lineWrapMode(), QPlainTextEdit::NoWrap);
    }

    void keysMoveTheCaretThenTheModelSpeaks()
    {
        Session s;
        Heard heard;
        MemoCaret afterWord;
        openWith(s, [&](ReviewWindow& d) {
            // One line break ends each of the 24 rows, so the editor has 25 lines.
            QCOMPARE(d.virtualscrmemo->toPlainText().count('\n'), 24);
            // Moves past "First " to position 6, and the key release then reads the word "line".
            QTest::keyClick(d.virtualscrmemo, Qt::Key_Right, Qt::ControlModifier);
            afterWord = d.caret();
            // Column 6 is kept, which on "Second" is the end of the line. F2 therefore says column
            // 7, End meets the line break, and Left steps back onto "d".
            QTest::keyClick(d.virtualscrmemo, Qt::Key_Down);
            QTest::keyClick(d.virtualscrmemo, Qt::Key_F2);
            QTest::keyClick(d.virtualscrmemo, Qt::Key_End);
            QTest::keyClick(d.virtualscrmemo, Qt::Key_Left);
            // Taken while the dialog is still open, since closing it adds tones and speech.
            heard = s.heard;
        });
        QCOMPARE(afterWord.position, std::size_t(6));
        QCOMPARE(heard, (Heard{"say line", "say Second", "say line 2, column 7", "char \r", "char d"}));
    }

    void enterLeavesItOpenAndEscClosesThenTheTonesAndEndOfScreen()
    {
        Session s;
        bool openAfterEnter = false;
        bool closedByEsc = false;
        openWith(s, [&](ReviewWindow& d) {
            // The close button is the default button, so this checks that Return in the memo does
            // not press it.
            QTest::keyClick(d.virtualscrmemo, Qt::Key_Return);
            openAfterEnter = d.isVisible();
            QTest::keyClick(d.virtualscrmemo, Qt::Key_Escape);
            closedByEsc = !d.isVisible();
        });
        QVERIFY(openAfterEnter);
        QVERIFY(closedByEsc);
        QCOMPARE(s.heard, (Heard{"tone snd15", "tone snd25", "say end of screen"}));
    }

    void aLineBreakInsideAScreenLineKeepsTheLinesInStep()
    {
        Session s;
        // Five characters plus a line break of two put the next row at position 7. If the editor
        // broke the line at the embedded \r or \n, Down would land inside row 0 and the caret's
        // line would no longer match the screen's.
        s.runtime.screen.putLine(0, "a\rb\nc");
        MemoCaret caret;
        openWith(s, [&](ReviewWindow& d) {
            QTest::keyClick(d.virtualscrmemo, Qt::Key_Down);
            caret = d.caret();
        });
        QCOMPARE(caret.line, std::size_t(1));
        QCOMPARE(caret.position, std::size_t(7));
    }
};

}  // namespace tarvika

// Supplies main with a Qt application. The include after it is needed because a Q_OBJECT class
// defined in a .cpp file gets its meta-object code from the generated .moc.
QTEST_MAIN(tarvika::ReviewWindowTest)
#include "review_window_test.moc"
