#pragma once

#include <string>

namespace tarvika {

// Keyboard state shared by the windows that take keys.
struct InputState {
    bool braillemode = false;
    std::string brailleprefix;
};

}  // namespace tarvika
