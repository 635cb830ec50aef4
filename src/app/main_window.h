#pragma once

#include "app/app_windows.h"
#include "app/main_window_model.h"
#include "app/screen_memo.h"
#include "input/main_window_keys.h"
#include "input/qt/key_filter.h"

#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTimer>

#include <array>
#include <optional>
#include <memory>

namespace tarvika {

// The main window: the 24-line screen and the menu. It turns Qt's events into the model's
// commands and carries out what the model answers.
class MainWindow final : public QMainWindow, public MenuView, public KeyHandlers {
    Q_OBJECT
public:
    MainWindow(Core& core, EngineSetup& engines, BuiltInProgram& program, AppWindows& windows);
    ~MainWindow() override;

    // The start-up sequence; false when the process must end before any window is shown.
    bool FormCreate(const std::string& executablePath);

    MainWindowModel& model() { return model_; }
    QPlainTextEdit* printmemo() const { return printmemo_; }
    QAction* action(MenuItem item) const { return actions_[static_cast<std::size_t>(item)]; }
    QTimer* Timer() const { return timer_; }

    void showMenu(const MainMenu& menu) override;

    void startClick();
    // The user's program that Start runs from now on; its name goes into the caption.
    void loadProgram(const std::string& path);
    void exitClick();

    // The window's key handlers; they see every key before the memo does.
    void keyDown(const KeyEvent& key) override;
    bool keyPress(char typed) override;
    void keyUp(const KeyEvent& key) override;
    void keyArrivedDuringWait() override { keys_.keyArrivedDuringWait(); }
    const KeyStateTable& heldKeys() const { return keyFilter_->held(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Alt with a letter in the window, its menu bar and its open menus: the menu it opens is the
    // menu voice's choice. Escape in the menu bar leaves the menus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    // Reports the menus and items that become current to the menu voice.
    void watchMenus();
    bool acceleratorEvent(QKeyEvent& event);
    // Opens a menu of the bar with its first item current, as a menu opened by its key is.
    void openMenu(MenuItem menu);
    std::optional<MenuItem> itemOf(const QAction* action) const;
    void setCaptions();
    QAction* addItem(QMenu* menu, MenuItem item);
    void releaseAndEnd();

    Core& core_;
    AppWindows& windows_;
    MainWindowModel model_;
    MainWindowKeys keys_;
    QtKeyFilter* keyFilter_ = nullptr;
    ScreenMemo* printmemo_ = nullptr;
    QTimer* timer_ = nullptr;
    std::array<QAction*, static_cast<std::size_t>(MenuItem::Count)> actions_{};
};

}  // namespace tarvika
