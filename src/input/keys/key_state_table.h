#pragma once

#include <cstdint>
#include <vector>

namespace tarvika {

// The keys held down as of the key event being handled, fed by the window's own key events (a
// live poll of the keyboard would see later presses). A physical key is known by its scan code;
// events without one are known by their virtual-key code.
class KeyStateTable {
public:
    // A press of a key already held is an auto-repeat; the table does not change then.
    // Returns true for a repeat.
    bool press(int vk, std::uint32_t scanCode);
    // Returns false for a release of a key the table does not hold (to be ignored).
    bool release(int vk, std::uint32_t scanCode);
    // Forget every key: the window lost the focus or a modal dialog took the keys.
    void clear() { held_.clear(); }

    bool isDown(int vk) const;

private:
    struct Held {
        std::uint32_t identity;
        int vk;
    };
    static std::uint32_t identityOf(int vk, std::uint32_t scanCode);

    std::vector<Held> held_;
};

}  // namespace tarvika
