#pragma once

#include <cstddef>
#include <string>

namespace tarvika {

// The edit box as the key handlers see it: its text and the caret, counted in characters from the
// start of the text (0 = before the first character).
struct EditBox {
    std::string text;  // Windows-1250
    std::size_t caret = 0;
};

}  // namespace tarvika
