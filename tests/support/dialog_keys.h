#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <map>

namespace tarvika::test {

// Enter and Space on a focused button press that button; Enter in an edit box or a list presses the
// dialog's default button. Shows the dialog, tries every control that takes the focus and returns
// one line for each key that pressed the wrong button or none. The buttons' own actions are
// disconnected first: only which button the key presses is checked.
inline QStringList checkButtonKeys(QDialog& dialog)
{
    std::map<QPushButton*, int> clicks;
    QPushButton* defaultButton = nullptr;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->isDefault()) defaultButton = button;
        QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::connect(button, &QAbstractButton::clicked, [&clicks, button] { ++clicks[button]; });
    }
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    if (!QTest::qWaitForWindowActive(&dialog)) return {"the dialog never became active"};

    QStringList faults;
    const auto expectPressed = [&](QWidget* focused, Qt::Key key, const char* keyName, QPushButton* expected) {
        clicks.clear();
        focused->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focused, key);
        int total = 0;
        for (const auto& [button, count] : clicks) total += count;
        const bool right = expected ? total == 1 && clicks[expected] == 1 : total == 0;
        if (!right)
            faults << QString("%1 on %2 pressed %3 buttons, not %4")
                          .arg(keyName, focused->objectName())
                          .arg(total)
                          .arg(expected ? expected->objectName() : QString("none"));
    };
    for (QWidget* control : dialog.findChildren<QWidget*>()) {
        if (!control->isVisibleTo(&dialog) || !(control->focusPolicy() & Qt::TabFocus)) continue;
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            expectPressed(button, Qt::Key_Return, "Enter", button);
            expectPressed(button, Qt::Key_Space, "Space", button);
        } else if (qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractItemView*>(control)) {
            expectPressed(control, Qt::Key_Return, "Enter", defaultButton);
        }
    }
    return faults;
}

}  // namespace tarvika::test
