#pragma once

#include "host/message_box_listener.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

namespace tarvika {

// The program's message boxes. Each is a child of the window it concerns (the modal dialog on
// top, otherwise the main window) and takes the focus. Boxes asked for while the program starts
// are kept until it is up (its main window on screen), so that none appears on its own.
class QtMessageBoxes {
public:
    void setListener(MessageBoxListener* listener) { listener_ = listener; }

    // Shows the box at once once the program is up; until then keeps it for showHeld().
    void show(QMessageBox::Icon icon, const std::string& cp1250Text);

    // The window the boxes belong to when no dialog is on top.
    void setMainWindow(QWidget* window) { mainWindow_ = window; }
    // The program is up: shows the boxes kept so far, in order (without a parent when there is no
    // main window: the program is about to end without one), and every later box at once.
    void showHeld();
    bool holding() const { return !held_.empty(); }

private:
    struct Box {
        QMessageBox::Icon icon;
        std::string text;
    };
    void exec(const Box& box);

    MessageBoxListener* listener_ = nullptr;
    QPointer<QWidget> mainWindow_;
    bool up_ = false;
    std::vector<Box> held_;
};

}  // namespace tarvika
