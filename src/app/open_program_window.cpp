/*
 * Shows the names held by the program list in a modal dialog and passes row changes back to that
 * list, which keeps the selection. The result is read from the list, not from the widget.
 */
#include "app/open_program_window.h"

#include "host/qt_text.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace tarvika {

OpenProgramWindow::OpenProgramWindow(basic::ProgramList& list, const std::string& title, QWidget* parent)
    : QDialog(parent), list_(list)
{
    setObjectName("OpenProgram");
    setWindowTitle(toQt(title));
    view_ = new QListWidget(this);
    view_->setObjectName("programlist");
    view_->setAccessibleName(toQt(title));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    connect(view_, &QListWidget::currentRowChanged, this, [this](int row) {
        // A row that the list already has as current is not selected again.
        if (row != list_.current()) list_.select(row);
    });
    connect(view_, &QListWidget::itemActivated, this, [this] { accept(); });
}

std::string OpenProgramWindow::choose(const std::string& folder)
{
    view_->clear();
    // When the list cannot be opened, the dialog never appears and the caller gets an empty path,
    // just as after a cancel.
    if (!list_.open(folder)) return {};
    for (const std::string& name : list_.names()) view_->addItem(QString::fromStdString(name));
    {
        const QSignalBlocker quiet(view_);  // the first name has been spoken already
        view_->setCurrentRow(0);
    }
    view_->setFocus();
    if (exec() != QDialog::Accepted) return {};
    return list_.chosenPath();
}

}  // namespace tarvika
