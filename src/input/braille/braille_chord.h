#pragma once

#include "input/keys/key_state_table.h"
#include "input/keys/virtual_keys.h"

#include <string>

namespace tarvika {

// The keys of the braille keyboard: F D S J K L (dots 1 to 6), then Space.
inline constexpr int brailleKeys[7] = {vk::letter('F'), vk::letter('D'), vk::letter('S'), vk::letter('J'),
                                       vk::letter('K'), vk::letter('L'), vk::Space};

// The cell of the braille keys held as of the key event being handled: F D S J K L are dots 1 to 6,
// given in ascending order ("1" ... "123456"). Space alone is the space chord " "; Space with any
// dot key counts for nothing. No braille key held gives "".
std::string braillechord(const KeyStateTable& keys);

}  // namespace tarvika
