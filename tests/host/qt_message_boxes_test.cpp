#include "host/qt_message_boxes.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

namespace tarvika {

namespace {

// Records the boxes it hears of and, for each, the box's parent and whether it had the focus.
class Listener final : public MessageBoxListener {
public:
    void boxShown(const std::string& text) override
    {
        QWidget* box = QApplication::activeModalWidget();
        heard.push_back("shown " + text);
        parents.push_back(box ? box->parentWidget() : nullptr);
        focused.push_back(box && QTest::qWaitForWindowActive(box));
        // The user answers with Escape.
        QTimer::singleShot(0, box, [box] { QTest::keyClick(box, Qt::Key_Escape); });
    }
    void boxClosed() override { heard.push_back("closed"); }

    std::vector<std::string> heard;
    std::vector<QWidget*> parents;
    std::vector<bool> focused;
};

}  // namespace

class QtMessageBoxesTest : public QObject {
    Q_OBJECT

private slots:
    // Boxes asked for before the main window is up wait for it; then each belongs to the window
    // it concerns, takes the focus and is heard of as it appears and as it goes.
    void boxesWaitForTheMainWindowAndBelongToTheWindowOnTop()
    {
        Listener listener;
        QtMessageBoxes boxes;
        boxes.setListener(&listener);
        boxes.show(QMessageBox::Critical, "early");
        QVERIFY(listener.heard.empty());
        QVERIFY(boxes.holding());

        QWidget main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        boxes.setMainWindow(&main);
        boxes.showHeld();
        QVERIFY(!boxes.holding());

        QDialog dialog(&main);
        QTimer::singleShot(0, &dialog, [&] {
            boxes.show(QMessageBox::Information, "from the dialog");
            dialog.reject();
        });
        dialog.exec();
        boxes.show(QMessageBox::Information, "after the dialog");

        QCOMPARE(listener.heard, (std::vector<std::string>{"shown early", "closed", "shown from the dialog", "closed",
                                                          "shown after the dialog", "closed"}));
        QCOMPARE(listener.parents, (std::vector<QWidget*>{&main, &dialog, &main}));
        QCOMPARE(listener.focused, (std::vector<bool>{true, true, true}));
    }
};

}  // namespace tarvika

QTEST_MAIN(tarvika::QtMessageBoxesTest)
#include "qt_message_boxes_test.moc"
