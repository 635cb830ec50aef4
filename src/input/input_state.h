#pragma once

#include <string>

namespace tarvika {

// Keyboard state shared by the windows that take keys.
struct InputState {
    bool braillemode = false;
    std::string brailleprefix;
    // The dots of the chord being typed ("1".."123456", " " for the space chord), or empty.
    std::string brailledots;
};

}  // namespace tarvika
