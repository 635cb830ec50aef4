#pragma once

#include "runtime/text_screen.h"

#include <QPlainTextEdit>

namespace tarvika {

// The main window's memo: shows the text screen, changing only the lines that changed, with the
// caret at the screen cursor and its line kept in view, so a screen reader keeps its place.
class ScreenMemo final : public QPlainTextEdit, public ScreenObserver {
    Q_OBJECT
public:
    ScreenMemo(const TextScreen& screen, QWidget* parent);

    void lineChanged(int row) override;
    void scrolled() override;
    void cleared() override;
    void cursorMoved(int row, int column) override;

private:
    void showAll();

    const TextScreen& screen_;
};

}  // namespace tarvika
