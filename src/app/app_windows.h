#pragma once

namespace tarvika {

// What the main window asks of the application: the other windows, and the end of the process.
class AppWindows {
public:
    virtual ~AppWindows() = default;
    virtual void aboutClick() = 0;
    virtual void environmentClick() = 0;
    virtual void voiceClick() = 0;
    virtual void soundsClick() = 0;
    // Program > Open: the list of the user's programs; the chosen one is loaded.
    virtual void openClick() {}
    // The screen review, asked for by Up or Down; `keybuffer` holds the arrow's code.
    virtual void openvirtualscreen() = 0;
    // Release the audio output and everything on it; errors are ignored.
    virtual void releaseSound() = 0;
    // End the process at once, without the closing steps.
    virtual void endProcess() = 0;
};

}  // namespace tarvika
