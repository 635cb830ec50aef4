#include "messages/language_tag.h"

namespace tarvika {

std::string languageTag(int languagebase)
{
    switch (languagebase) {
    case 1000: return "cs";
    case 2000: return "en";
    case 3000: return "sk";
    default: return {};
    }
}

}  // namespace tarvika
