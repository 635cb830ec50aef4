/*
 * Scans the keys in dot order, which keeps the pattern ascending: F and J held give "14".
 */
#include "input/braille/braille_chord.h"

namespace tarvika {

std::string braillechord(const KeyStateTable& keys)
{
    std::string pattern;
    for (int dot = 0; dot < 6; ++dot) {
        if (keys.isDown(brailleKeys[dot])) pattern += static_cast<char>('1' + dot);
    }
    if (!pattern.empty()) return pattern;
    return keys.isDown(vk::Space) ? " " : "";
}

}  // namespace tarvika
