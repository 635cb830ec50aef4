#pragma once

#include "host/message_box_listener.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

namespace tarvika {

// The program's message boxes. Each is a child of the window it concerns (the modal dialog on
// top, otherwise the main window) and takes the focus. Boxes asked for before the main window is
// up wait for it, so that none appears on its own while the program starts.
class QtMessageBoxes {
public:
    void setListener(MessageBoxListener* listener) { listener_ = listener; }

    // Shows the box at once, or keeps it until showHeld() when there is no main window yet.
    void show(QMessageBox::Icon icon, const std::string& cp1250Text);

    // From now on boxes are shown at once, as children of `window` unless a dialog is on top.
    void setMainWindow(QWidget* window) { mainWindow_ = window; }
    // Shows the boxes kept so far, in order (without a parent when there is no main window: the
    // program is about to end without one).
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
    std::vector<Box> held_;
};

}  // namespace tarvika
