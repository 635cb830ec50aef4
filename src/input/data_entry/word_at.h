#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvika {

// Carriage return, blank and comma: a word read aloud ends before the first of them.
inline constexpr std::string_view worddelimiters = "\r ,";

// The word from `position` rightwards, up to and not including the first delimiter or the end of
// the text; empty when the character at `position` is a delimiter or there is none.
std::string wordAt(std::string_view text, std::size_t position);

}  // namespace tarvika
