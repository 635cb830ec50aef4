/*
 * Cuts a word out with one delimiter search: from position 1, "ab,c" finds 2 and yields "b".
 */
#include "input/data_entry/word_at.h"

namespace tarvika {

std::string wordAt(std::string_view text, std::size_t position)
{
    if (position >= text.size()) return {};
    const std::size_t end = text.find_first_of(worddelimiters, position);
    return std::string(text.substr(position, end == std::string_view::npos ? std::string_view::npos : end - position));
}

}  // namespace tarvika
