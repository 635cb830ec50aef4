#include "input/keys/virtual_keys.h"
#include "input/qt/key_filter.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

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
};

}  // namespace tarvika

QTEST_MAIN(tarvika::KeyFilterTest)
#include "key_filter_test.moc"
