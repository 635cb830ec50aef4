#pragma once

#include "input/data_entry/data_entry_model.h"
#include "input/data_entry/program_end.h"
#include "input/qt/key_filter.h"
#include "input/data_entry_dialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace tarvika {

// The data entry dialog behind INPUT. Keys in the edit box and focus changes go to the model; the
// window carries out what it answers. Escape neither closes the dialog nor clears the box; the
// window manager's close request ends the program as Alt+F4 does.
class DataEntryWindow final : public QDialog, public DataEntryDialog, private KeyHandlers {
    Q_OBJECT
public:
    DataEntryWindow(DataEntryModel& model, ProgramEnd& programEnd, QWidget* parent = nullptr);

    std::optional<std::string> askLine(const std::string& question) override;

    // The edit box's text and caret as the model counts them.
    EditBox editBox() const;
    void showEditBox(const EditBox& box);

    QLineEdit* inputedit = nullptr;
    QPushButton* Enterbitbtn = nullptr;
    QPushButton* exitprogrambtn = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void FormCreate();
    void focusEntered(QObject* control);
    void keyDown(const KeyEvent& key) override;
    bool keyPress(char typed) override;
    void keyUp(const KeyEvent& key) override;
    void keyArrivedDuringWait() override { model_.keyArrivedDuringWait(); }
    void carryOut(DataEntryOutcome outcome);

    DataEntryModel& model_;
    ProgramEnd& programEnd_;
    QtKeyFilter* keys_ = nullptr;
    // Between askLine and the first focus: the focus the edit box gets as the window activates.
    bool opening_ = false;
};

}  // namespace tarvika
