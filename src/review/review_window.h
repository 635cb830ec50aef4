#pragma once

#include "input/qt/key_filter.h"
#include "review/review_dialog.h"
#include "review/review_model.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tarvika {

// The virtual screen: the text screen read line by line. The memo's keys go to the model with the
// caret; the window closes when the model says so.
class ReviewWindow final : public QDialog, public ReviewDialog, private KeyHandlers {
    Q_OBJECT
public:
    explicit ReviewWindow(ReviewModel& review, QWidget* parent = nullptr);
    ~ReviewWindow() override;

    void showScreenText(const std::vector<std::string>& lines) override;
    bool showModal() override;

    // The memo's caret as the model counts it.
    MemoCaret caret() const;

    QPlainTextEdit* virtualscrmemo = nullptr;
    QPushButton* closebitbtn = nullptr;

protected:
    // Esc closes through the memo's key-down, not through the dialog's own Cancel key; Enter belongs
    // to the memo and does not press the default button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void keyDown(const KeyEvent& key) override;
    bool keyPress(char) override { return true; }
    void keyUp(const KeyEvent& key) override;
    void keyArrivedDuringWait() override { review_.keyArrivedDuringWait(); }

    ReviewModel& review_;
    QtKeyFilter* keys_ = nullptr;
};

}  // namespace tarvika
