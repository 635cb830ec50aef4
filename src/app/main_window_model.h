#pragma once

#include "app/core.h"
#include "app/main_window_ports.h"
#include "app/main_menu.h"
#include "app/menu_voice.h"
#include "messages/message_id.h"

#include <functional>
#include <string>
#include <vector>

namespace tarvika {

// What the main window does after its creation steps.
struct StartupOutcome {
    std::string caption;
    bool endProcess = false;  // a message has been shown; end at once, before any window appears
};

// After Exit has saved the memory image: close the window (idle), or release the sound objects
// and end the process at once (a run is in progress).
enum class ExitStep { CloseWindow, ReleaseAndEnd };
// After the closing steps: the sound objects are released; a run in progress must then not go on.
enum class CloseStep { Release, ReleaseAndEnd };

// The main window's rules, free of any window system: the start-up sequence, the Start and Exit
// commands and the closing steps. The window asks, the model decides and answers with what the
// window carries out. Runs on the UI thread.
class MainWindowModel final : public SystemVoiceLoss {
public:
    MainWindowModel(Core& core, EngineSetup& engines, MenuView& view, BuiltInProgram& program);
    ~MainWindowModel() override;

    // The start-up sequence. An error ends it and is kept for windowShown; an audio output that
    // cannot be opened is kept the same way and the other steps go on. A missing sound bank shows
    // its message at once and asks for the end of the process.
    StartupOutcome FormCreate(const std::string& executablePath);
    // Once the main window is up: connects the system voice when the settings chose it (a failure
    // leaves the engine speaking), then shows what the start-up had to say, each in a box.
    void windowShown();
    // Kept for windowShown; shown at once when the window is already up.
    void notice(const std::string& text);

    // Runs the built-in program; an error raised by it ends the command (the caller reports it).
    void startClick();
    // Throws when ram.dat cannot be written; the command then ends there.
    ExitStep exitClick();
    // Switches between the system voice and the engine, stores the choice and plays a rising
    // (on) or falling (off) pair of tones. A system voice not yet connected is connected first;
    // when that fails the command ends before anything changes.
    void useSystemVoiceClick();
    // The system voice could not be connected: a stored choice of it counts as off for this run
    // (the settings file keeps it), so the engine speaks instead.
    void systemVoiceUnavailable();
    // The connected system voice is gone: the engine speaks from now on, a run in progress at
    // once, and a box says why.
    void systemVoiceLost(const LocalText& reason) override;
    // Another start of the program ended in favour of this window: say so, in the voice that
    // speaks; a stored system voice still being connected says it once it is ready.
    void sayStartedAgain();
    // The image is saved (a failure is shown, the window still closes).
    CloseStep FormClose();
    // Alt+F4 and the data entry dialog's exit: the image is written before the process ends.
    // Throws when ram.dat cannot be written.
    void saveBeforeEnd();

    // Ctrl with `letter` reached the window, so no enabled command took it: when it is the shortcut
    // of a disabled command, that command is said with "disabled".
    void shortcutPressed(char letter);

    // Turns the braille keyboard on or off with a pair of tones and stores the setting.
    // Throws when the settings file cannot be written.
    void brailleKeyboardClick();

    // The user's program that Start runs instead of the built-in one; "" when none is loaded.
    // Loading it puts its name into the caption; Start reads it anew, so edits made meanwhile count.
    void loadProgram(const std::string& path);
    const std::string& loadedProgram() const { return program_path_; }
    // Program > Open speaks the names, often before any Start has readied the engine's voice: the
    // stored voice (or the list's default, not stored) is made ready.
    void prepareOpen();

    // True from step 1 of Start until its last step.
    bool running() const { return !menu_[MenuItem::Start].enabled; }

    MainMenu& menu() { return menu_; }
    MenuVoice& menuVoice() { return menuVoice_; }
    // The window's caption, as the start-up made it.
    const std::string& caption() const { return caption_; }
    void showMenu() { view_.showMenu(menu_); }
    std::string message(MessageId id) const;

private:
    void setRunItemsEnabled(bool enabled);
    void openDatafile();
    void closeDatafile();
    void saveramimage();

    Core& core_;
    EngineSetup& engines_;
    MenuView& view_;
    BuiltInProgram& program_;
    MainMenu menu_;
    MenuVoice menuVoice_;
    bool voiceItemBeforeRun_ = false;
    bool windowShown_ = false;
    bool greetingHeld_ = false;  // a later start was told while the system voice was connecting
    std::vector<std::string> notices_;
    std::string caption_;
    std::string executablePath_;
    std::string program_path_;
};

}  // namespace tarvika
