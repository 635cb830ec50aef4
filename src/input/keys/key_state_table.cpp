/*
 * Keeps one entry per held key in a small list: press and release find it by identity, isDown by
 * virtual-key code.
 */
#include "input/keys/key_state_table.h"

#include <algorithm>

namespace tarvika {

std::uint32_t KeyStateTable::identityOf(int vk, std::uint32_t scanCode)
{
    // The offset keeps the two kinds of number apart: virtual key 65 without a scan code becomes
    // 65601, not 65.
    return scanCode != 0 ? scanCode : 0x10000u + static_cast<std::uint32_t>(vk & 0xFFFF);
}

bool KeyStateTable::press(int vk, std::uint32_t scanCode)
{
    const std::uint32_t identity = identityOf(vk, scanCode);
    const auto held = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.identity == identity; });
    if (held != held_.end()) {
        // A repeat may bring another virtual-key code for the same key; isDown then answers for
        // the newer one.
        held->vk = vk;
        return true;
    }
    held_.push_back({identity, vk});
    return false;
}

bool KeyStateTable::release(int vk, std::uint32_t scanCode)
{
    const std::uint32_t identity = identityOf(vk, scanCode);
    const auto held = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.identity == identity; });
    if (held == held_.end()) return false;
    held_.erase(held);
    return true;
}

bool KeyStateTable::isDown(int vk) const
{
    return std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.vk == vk; });
}

}  // namespace tarvika
