#pragma once

#include "app/main_menu.h"
#include "app/settings/settings.h"
#include "host/host.h"
#include "runtime/runtime.h"
#include "sound/sound_port.h"
#include "sound/wave_list.h"
#include "speech/speech.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace tarvika {

struct AppState {
    int languagebase = 1000;
    bool programstarted = false;
};

// The parts of the process the frame drives.
struct FrameServices {
    Host& host;
    AppState& app;
    RuntimeState& runtimeState;
    Runtime& runtime;
    SpeechState& speech;
    EngineBinding& engine;
    SoundState& sound;
    InputState& input;
    const Settings& settings;
    WaveList& waves;
};

// Start-up steps that set up the engines.
struct StartupHooks {
    std::function<void()> setupSpeechEngine;   // failures are ignored
    std::function<SoundPort*()> openSoundDevice;  // throws "... cannot be initialized"
};

// What the window system does for the frame.
struct FrameShell {
    std::function<void()> menuChanged;          // mirror MainMenu into the real menu
    std::function<void()> setCaptions;          // menu captions in the current language
    std::function<void()> closeMainWindow;      // runs the closing steps
    std::function<void()> releaseSound;         // release the audio objects (errors ignored)
    std::function<void()> terminate;            // end the process at once
};

// The main window's start-up, Start, Exit and closing steps, free of any window system.
class MainFrame {
public:
    MainFrame(FrameServices services, FrameShell shell, std::function<void()> program);
    ~MainFrame();

    // Start-up steps. Returns the window caption. An error ends the sequence and is shown in the
    // error box; a missing sound bank ends the process.
    std::string FormCreate(const std::string& executablePath, const StartupHooks& hooks);

    void StartsubmenuClick();
    void exitsubmenuClick();
    void FormClose();

    // True from step 1 of Start until its last step.
    bool running() const { return !menu_[MenuItem::Startsubmenu].enabled; }

    MainMenu& menu() { return menu_; }
    std::string message(int number) const;

private:
    void mirrorMenu();
    void setRunItemsEnabled(bool enabled);
    void openDatafile();
    void closeDatafile();

    FrameServices s_;
    FrameShell shell_;
    std::function<void()> program_;
    MainMenu menu_;
    std::FILE* datafile_ = nullptr;
};

// Runs a command; an error that leaves it is shown in the application's error box.
void runReportingErrors(Host& host, const std::function<void()>& command);

}  // namespace tarvika
