#pragma once

#include <optional>

namespace tarvika {

// The Windows-1250 byte of a character's base letter, for a character that Windows-1250 cannot
// hold but whose canonical decomposition begins with one it can ("ǎ": "a", "ǚ": "ü"); empty for
// every other character.
std::optional<char> baseLetter(char32_t codePoint);

}  // namespace tarvika
