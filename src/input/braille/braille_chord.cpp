#include "input/braille/braille_chord.h"

#include "input/keys/virtual_keys.h"

namespace tarvika {

namespace {

constexpr int kDotKeys[6] = {vk::letter('F'), vk::letter('D'), vk::letter('S'),
                             vk::letter('J'), vk::letter('K'), vk::letter('L')};

}  // namespace

std::string braillechord(const KeyStateTable& keys)
{
    std::string pattern;
    for (int dot = 0; dot < 6; ++dot) {
        if (keys.isDown(kDotKeys[dot])) pattern += static_cast<char>('1' + dot);
    }
    if (!pattern.empty()) return pattern;
    return keys.isDown(vk::Space) ? " " : "";
}

}  // namespace tarvika
