#pragma once

namespace tarvika {

// The application's own process-wide state.
struct AppState {
    int languagebase = 1000;
    bool programstarted = false;
    // The start-up reached the memory image step and read ram.dat (or found none).
    bool ramimageloaded = false;
    // False when another running copy of the program owns ram.dat: this one never writes it.
    bool ramimageowned = true;
};

}  // namespace tarvika
