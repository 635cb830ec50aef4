#pragma once

namespace tarvika {

// The application's own process-wide state.
struct AppState {
    int languagebase = 1000;
    bool programstarted = false;
    // The start-up reached the memory image step and read ram.dat (or found none).
    bool ramimageloaded = false;
};

}  // namespace tarvika
