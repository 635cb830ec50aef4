#include "input/keys/virtual_keys.h"
#include "input/qt/dead_key_composer.h"
#include "input/qt/key_filter.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

#include <xkbcommon/xkbcommon-keysyms.h>

namespace tarvika {

// A handler that, at the first key-down, lets window events run as a wait for speech does, while
// further keys arrive.
class WaitingHandlers final : public KeyHandlers {
public:
    explicit WaitingHandlers(QLineEdit& edit) : edit_(edit) {}

    void keyDown(const KeyEvent& key) override
    {
        log.push_back("down " + key.text);
        if (!waited_) {
            waited_ = true;
            QTest::keyClick(&edit_, Qt::Key_B, Qt::NoModifier);
            QTest::keyClick(&edit_, Qt::Key_C, Qt::NoModifier);
            log.push_back("wait over");
        }
    }
    bool keyPress(char) override { return true; }
    void keyUp(const KeyEvent& key) override { log.push_back("up " + std::to_string(key.vk)); }
    void keyArrivedDuringWait() override { log.push_back("silence"); }

    std::vector<std::string> log;

private:
    QLineEdit& edit_;
    bool waited_ = false;
};

// Logs what reaches the handlers; keyPress lets a character through to the control when `typing`.
class LoggingHandlers final : public KeyHandlers {
public:
    void keyDown(const KeyEvent& key) override { log.push_back("down " + std::to_string(key.vk) + " " + key.text); }
    bool keyPress(char typed) override
    {
        log.push_back(std::string("press ") + typed);
        return typing;
    }
    void keyUp(const KeyEvent& key) override { log.push_back("up " + std::to_string(key.vk)); }
    void keyArrivedDuringWait() override {}

    std::vector<std::string> log;
    bool typing = true;
};

void commit(QObject& to, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(&to, &event);
}

class KeyFilterTest : public QObject {
    Q_OBJECT

private slots:
    // Keys typed while a handler waits are silenced at once and reach the box after the waiting
    // key, in the order typed.
    void keysDuringAWaitKeepTheirOrder()
    {
        QLineEdit edit;
        WaitingHandlers handlers(edit);
        QtKeyFilter filter(edit, handlers);
        QTest::keyPress(&edit, Qt::Key_A);
        QCoreApplication::processEvents();
        QTest::keyRelease(&edit, Qt::Key_A);
        QCOMPARE(edit.text(), QString("abc"));
        const std::vector<std::string> expected = {"down a", "silence", "silence", "wait over", "down b",
                                                   "up 66", "down c", "up 67", "up 65"};
        QCOMPARE(handlers.log, expected);
    }

    // A letter composed with a dead key goes down and is typed at once; it comes up with the key
    // whose press the input method took, or before the next key goes down.
    void composedTextIsATypedKey()
    {
        QLineEdit edit;
        LoggingHandlers handlers;
        QtKeyFilter filter(edit, handlers);
        commit(edit, QString::fromUtf8("ď"));
        QTest::keyRelease(&edit, Qt::Key_D);  // its press went to the input method
        commit(edit, QString::fromUtf8("Ó"));
        QTest::keyClick(&edit, Qt::Key_A);
        const std::vector<std::string> expected = {"down 231 \xEF", "press \xEF", "up 231", "down 231 \xD3",
                                                   "press \xD3", "up 231", "down 65 a", "press a", "up 65"};
        QCOMPARE(handlers.log, expected);
        QCOMPARE(edit.text(), QString::fromUtf8("ďÓa"));

        handlers.typing = false;  // the braille keyboard keeps characters from the box
        commit(edit, QString::fromUtf8("ť"));
        QCOMPARE(edit.text(), QString::fromUtf8("ďÓa"));
    }

    // Dead keys compose with the letter after them by the locale's compose table; keys that
    // modify nothing between them do not break the sequence, other keys do.
    void deadKeysComposeTheLetterAfterThem()
    {
        const struct {
            std::vector<std::uint32_t> keysyms;
            std::vector<std::string> composed;  // after each key, "" for nothing
        } cases[] = {
            {{XKB_KEY_dead_caron, XKB_KEY_d}, {"", "ď"}},
            {{XKB_KEY_dead_caron, XKB_KEY_Shift_L, XKB_KEY_D}, {"", "", "Ď"}},
            {{XKB_KEY_dead_acute, XKB_KEY_l, XKB_KEY_l}, {"", "ĺ", ""}},
            {{XKB_KEY_dead_acute, XKB_KEY_x, XKB_KEY_a}, {"", "", ""}},
            {{XKB_KEY_a, XKB_KEY_dead_acute}, {"", ""}},
        };
        DeadKeyComposer composer;
        for (const auto& c : cases) {
            composer.reset();
            std::vector<std::string> composed;
            for (const std::uint32_t keysym : c.keysyms) composed.push_back(composer.press(keysym).value_or(""));
            QCOMPARE(composed, c.composed);
        }
    }

    // X gives Delete the text DEL: it is no typed character, and the box still deletes with it.
    void deleteTypesNoCharacter()
    {
        QLineEdit edit;
        LoggingHandlers handlers;
        handlers.typing = false;
        QtKeyFilter filter(edit, handlers);
        edit.setText("ab");
        edit.setCursorPosition(0);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
        QCoreApplication::sendEvent(&edit, &press);
        QCOMPARE(handlers.log, (std::vector<std::string>{"down 46 "}));
        QCOMPARE(edit.text(), QString("b"));
    }
};

}  // namespace tarvika

QTEST_MAIN(tarvika::KeyFilterTest)
#include "key_filter_test.moc"
