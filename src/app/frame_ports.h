#pragma once

#include "app/main_menu.h"
#include "sound/sound_port.h"

namespace tarvika {

// The engines the start-up sequence sets up; the application owns them.
class EngineSetup {
public:
    virtual ~EngineSetup() = default;
    // Prepares the speech engine and its voice list; a failure leaves the program without one.
    virtual void setupSpeechEngine() = 0;
    // Opens the audio output for the sound bank. Throws "<output> cannot be initialized".
    virtual SoundPort* openSoundDevice() = 0;
};

// Shows the menu as the frame has set it, at once (also while the program runs).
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
