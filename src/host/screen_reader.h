#pragma once

namespace tarvika {

// Whether the user wants the program to count on a screen reader: as the desktop says (automatic),
// always, or never. Stored as these numbers.
enum class ScreenReaderMode { Automatic = 0, Always = 1, Never = 2 };

// Whether a screen reader speaks beside the program. With one, the program leaves to it what it
// reads itself (focused controls, typed characters, the line at a caret) so that one voice speaks
// at a time. Follows the user's mode and the desktop's report.
class ScreenReader {
public:
    void setMode(ScreenReaderMode mode) { mode_ = mode; }
    ScreenReaderMode mode() const { return mode_; }

    // The desktop's report that a screen reader runs, as first read and after each change.
    void desktopReports(bool running)
    {
        desktopSaysRunning_ = running;
        desktopAnswered_ = true;
    }
    // The desktop could not be asked (no session bus, no accessibility bus): it never will say.
    void desktopSilent() { desktopAnswered_ = true; }

    bool present() const
    {
        switch (mode_) {
        case ScreenReaderMode::Always: return true;
        case ScreenReaderMode::Never: return false;
        case ScreenReaderMode::Automatic: break;
        }
        return desktopSaysRunning_;
    }
    // Whether present() is settled: the mode decides, or the desktop has answered.
    bool known() const { return mode_ != ScreenReaderMode::Automatic || desktopAnswered_; }

private:
    ScreenReaderMode mode_ = ScreenReaderMode::Automatic;
    bool desktopSaysRunning_ = false;
    bool desktopAnswered_ = false;
};

// Turns a stored number into a mode; anything unknown is automatic.
inline ScreenReaderMode screenReaderModeFrom(int stored)
{
    switch (stored) {
    case 1: return ScreenReaderMode::Always;
    case 2: return ScreenReaderMode::Never;
    default: return ScreenReaderMode::Automatic;
    }
}

}  // namespace tarvika
