/*
 * Reads the "&" marks of a caption in two ways: for speech they are taken out, for the accelerator
 * the marked letter is found.
 */
#include "messages/spoken_caption.h"

namespace tarvika {

std::string spokenCaption(const std::string& caption)
{
    std::string spoken;
    spoken.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        else if (caption[i] == '&') continue;
        spoken += caption[i];
    }
    return spoken;
}

char acceleratorOf(const std::string& caption)
{
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        const char letter = caption[i + 1];
        if (letter != '&') return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
        // Steps over the second "&" of a pair: "A&&B&C" gives 'C', not 'B'.
        ++i;
    }
    return 0;
}

}  // namespace tarvika
