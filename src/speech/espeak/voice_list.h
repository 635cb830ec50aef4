#pragma once

#include <espeak-ng/speak_lib.h>

#include <string>
#include <vector>

namespace tarvika {

struct EspeakVoice {
    std::string name;        // UTF-8, what espeak_SetVoiceByName takes
    std::string identifier;  // e.g. "zlw/sk"
    std::string language;    // the voice's first language, e.g. "sk"
};

// The voices of espeak-ng's list (terminated by nullptr) that can be selected by name, that is
// without mbrola voices and variants: the Slovak ones first, then the Czech ones, then the rest,
// each group in the list's order.
std::vector<EspeakVoice> selectableVoices(const espeak_VOICE* const* list);

}  // namespace tarvika
