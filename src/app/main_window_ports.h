#pragma once

#include "app/main_menu.h"
#include "sound/sound_port.h"

namespace tarvika {

// The engines the start-up sequence sets up; the application owns them.
class EngineSetup {
public:
    virtual ~EngineSetup() = default;
    // Prepares the speech engine and its voice list; a failure leaves the program without one.
    // The engine counts as available when it and its voices are installed, audio or not.
    virtual void setupSpeechEngine() = 0;
    // The audio output for the sound bank; null while it is still opening (the bank is bound to it
    // once it opens). Throws "<output> cannot be initialized" when there is none.
    virtual SoundPort* openSoundDevice() = 0;
};

// Shows the menu as the model has set it, at once (also while the program runs).
class MenuView {
public:
    virtual ~MenuView() = default;
    virtual void showMenu(const MainMenu& menu) = 0;
};

// The program that the Start command runs.
class BuiltInProgram {
public:
    virtual ~BuiltInProgram() = default;
    virtual void run() = 0;
};

}  // namespace tarvika
