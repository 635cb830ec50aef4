/*
 * Runs the dialog as a thin view over the model, with askLine blocking in exec() until done() ends
 * it. Key-down and key-up hand the model a Windows-1250 snapshot of the edit box; key-down, the
 * exit button and a close request come back as an outcome for carryOut, while key-up may come back
 * as changed text that is written into the box. Focus takes its own path through eventFilter,
 * where opening_ lets the dialog's first focus count although it arrives as a window activation.
 */
#include "input/data_entry_window.h"

#include "host/qt_text.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>

#include <limits>

namespace tarvika {

DataEntryWindow::DataEntryWindow(DataEntryModel& model, ProgramEnd& programEnd, QWidget* parent)
    : QDialog(parent), model_(model), programEnd_(programEnd)
{
    setObjectName("dataEntryWindow");
    setModal(true);

    inputedit = new QLineEdit(this);
    inputedit->setObjectName("inputedit");
    // QLineEdit's own limit of 32767 characters would cut a longer line.
    inputedit->setMaxLength(std::numeric_limits<int>::max());
    Enterbitbtn = new QPushButton(this);
    Enterbitbtn->setObjectName("Enterbitbtn");
    Enterbitbtn->setDefault(true);
    exitprogrambtn = new QPushButton(this);
    exitprogrambtn->setObjectName("exitprogrambtn");
    // Enter presses the focused button; the OK button is the default again once the box has the focus.
    exitprogrambtn->setAutoDefault(true);
    connect(Enterbitbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(exitprogrambtn, &QPushButton::clicked, this, [this] { carryOut(model_.exitprogrambtnClick()); });

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(inputedit, 1);
    layout->addWidget(Enterbitbtn);
    layout->addWidget(exitprogrambtn);

    keys_ = new QtKeyFilter(*inputedit, *this);
    for (QWidget* control : {static_cast<QWidget*>(inputedit), static_cast<QWidget*>(Enterbitbtn),
                             static_cast<QWidget*>(exitprogrambtn)})
        control->installEventFilter(this);
    FormCreate();
}

void DataEntryWindow::FormCreate()
{
    const DataEntryCaptions captions = model_.FormCreate();
    setWindowTitle(toQt(captions.window));
    Enterbitbtn->setText(toQt(captions.Enterbitbtn));
    exitprogrambtn->setText(toQt(captions.exitprogrambtn));
}

std::optional<std::string> DataEntryWindow::askLine(const std::string& question)
{
    // The box is known by the question being asked (by the dialog's caption when nothing was).
    inputedit->setAccessibleName(toQt(question.empty() ? model_.captions().window : question));
    inputedit->clear();
    inputedit->setFocus();
    keys_->clear();
    opening_ = true;
    const int result = exec();
    // Clears the flag even when the dialog ended before a focus arrived.
    opening_ = false;
    if (result != QDialog::Accepted) return std::nullopt;
    return utf8ToCp1250(inputedit->text().toStdString());
}

void DataEntryWindow::done(int result)
{
    // accept() and reject() both end here, so the model hears of either closing before the base
    // class ends exec().
    model_.FormClose();
    QDialog::done(result);
}

EditBox DataEntryWindow::editBox() const
{
    // Counted in Windows-1250 characters, whatever the text's UTF-16 length.
    const QString text = inputedit->text();
    // The length is taken after conversion: with the caret behind "č" in "čas", the prefix is two
    // bytes in UTF-8 but one in Windows-1250, so the caret is 1.
    const std::string beforeCaret = utf8ToCp1250(text.left(inputedit->cursorPosition()).toStdString());
    return {utf8ToCp1250(text.toStdString()), beforeCaret.size()};
}

bool DataEntryWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::FocusIn) return QDialog::eventFilter(watched, event);
    // The window's activation is no focus change inside the dialog, except as it opens.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    const bool activation = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
                            reason == Qt::MenuBarFocusReason;
    // After the first focus, Tab or a click between controls still counts, but returning from
    // another window does not, so the model is not told again.
    if (!activation || opening_) {
        opening_ = false;
        focusEntered(watched);
    }
    return QDialog::eventFilter(watched, event);
}

void DataEntryWindow::focusEntered(QObject* control)
{
    if (control == inputedit) model_.inputeditEnter(editBox().text);
    else if (control == Enterbitbtn) model_.EnterbitbtnEnter();
    else if (control == exitprogrambtn) model_.exitprogrambtnEnter();
}

void DataEntryWindow::keyDown(const KeyEvent& key)
{
    carryOut(model_.inputeditKeyDown(key, editBox()));
}

bool DataEntryWindow::keyPress(char typed)
{
    return model_.inputeditKeyPress(typed, keys_->held());
}

void DataEntryWindow::keyUp(const KeyEvent& key)
{
    const EditBox before = editBox();
    EditBox box = before;
    model_.inputeditKeyUp(key, box);
    // setText drops the selection and the undo history, so an unchanged text is left alone; a
    // change of the caret alone is not carried over.
    if (box.text != before.text) showEditBox(box);
}

void DataEntryWindow::showEditBox(const EditBox& box)
{
    const QString text = toQt(box.text);
    inputedit->setText(text);
    // setText puts the cursor at the end, so the caret is set afterwards, converted back to UTF-16
    // units.
    inputedit->setCursorPosition(toQt(box.text.substr(0, box.caret)).size());
}

void DataEntryWindow::carryOut(DataEntryOutcome outcome)
{
    switch (outcome) {
    case DataEntryOutcome::None: break;
    case DataEntryOutcome::Confirm: accept(); break;
    // Returns if the image could not be saved; the dialog then stays open.
    case DataEntryOutcome::EndProgram: programEnd_.saveAndEnd(); break;
    }
}

void DataEntryWindow::closeEvent(QCloseEvent* event)
{
    // Only the window manager asks the dialog to close: OK and the exit button hide it.
    event->ignore();
    carryOut(model_.closeRequested());
}

void DataEntryWindow::keyPressEvent(QKeyEvent* event)
{
    // QDialog answers this key with reject(), which would make askLine return nothing.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tarvika
