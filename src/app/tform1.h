#pragma once

#include "app/main_frame.h"

#include <QAction>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

namespace tarvika {

// The main window: the 24-line screen and the menu.
class TForm1 final : public QMainWindow {
    Q_OBJECT
public:
    struct Wiring {
        FrameServices services;
        std::function<void()> program;
        StartupHooks startup;
        std::function<void(QTimer*)> attachTimer;
        std::function<void()> releaseSound;
        std::function<void()> showAbout;
        std::function<void()> showEnvironment;
    };

    explicit TForm1(Wiring wiring);
    ~TForm1() override;

    MainFrame& frame() { return *frame_; }
    QPlainTextEdit* printmemo() const { return printmemo_; }
    QAction* action(MenuItem item) const { return actions_[static_cast<std::size_t>(item)]; }
    QTimer* Timer() const { return timer_; }

    void StartsubmenuClick();
    void exitsubmenuClick();
    void aboutsubmenuClick();
    void environmentsubmenuClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void mirrorMenu();
    void showScreen();
    void setCaptions();
    QAction* addItem(QMenu* menu, MenuItem item, const QKeySequence& shortcut);

    Wiring wiring_;
    std::unique_ptr<MainFrame> frame_;
    QPlainTextEdit* printmemo_ = nullptr;
    QTimer* timer_ = nullptr;
    std::array<QAction*, static_cast<std::size_t>(MenuItem::Count)> actions_{};
    bool closing_ = false;
};

}  // namespace tarvika
