#pragma once

#include <cstdint>
#include <string>

namespace tarvika {

// One key going down or up, in the terms the key handlers are written in.
struct KeyEvent {
    int vk = 0;                 // virtual-key code
    std::uint32_t scanCode = 0; // the key's physical position (X keycode), 0 when unknown
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    std::string text;           // what the key types, Windows-1250 (key-down only; may be empty)
};

}  // namespace tarvika
