/*
 * Puts message boxes on screen, or queues them until showHeld() is called. show() and showHeld()
 * both end in exec(), which returns once the user has closed the box.
 */
#include "host/qt_message_boxes.h"

#include "host/qt_text.h"

#include <QApplication>
#include <QTimer>

namespace tarvika {

void QtMessageBoxes::show(QMessageBox::Icon icon, const std::string& cp1250Text)
{
    if (!up_) {
        held_.push_back({icon, cp1250Text});
        return;
    }
    exec({icon, cp1250Text});
}

void QtMessageBoxes::showHeld()
{
    // Set before the loop, so a box asked for while a kept one is open appears at once and is not
    // queued again.
    up_ = true;
    std::vector<Box> boxes;
    // The loop runs over its own list, and holding() is already false while the boxes are open.
    boxes.swap(held_);
    for (const Box& box : boxes) exec(box);
}

void QtMessageBoxes::exec(const Box& box)
{
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent) parent = mainWindow_;
    QMessageBox dialog(box.icon, QCoreApplication::applicationName(), toQt(box.text), QMessageBox::Ok, parent);
    // Enter and Escape both close it.
    dialog.setEscapeButton(QMessageBox::Ok);
    // Once on screen it takes the focus, whichever window had it.
    QTimer::singleShot(0, &dialog, [this, &dialog, &box] {
        // Fires inside dialog.exec() below, while the captured `dialog` and `box` are still alive.
        dialog.activateWindow();
        if (listener_) listener_->boxShown(box.text);
    });
    dialog.exec();
    if (listener_) listener_->boxClosed();
}

}  // namespace tarvika
