/*
 * Copies espeak-ng's null-terminated list into strings of its own, leaves out unsuitable entries
 * and orders the others by language.
 */
#include "speech/espeak/voice_list.h"

#include <algorithm>
#include <string_view>

namespace tarvika {

namespace {

bool selectable(const EspeakVoice& voice)
{
    const std::string_view id = voice.identifier;
    return !voice.name.empty() && !id.starts_with("mb/") && !id.starts_with("mb-") && !id.starts_with("!v") &&
           voice.language != "variant";
}

// The match is exact: a tag such as "sk-x" would rank 2.
int rank(const EspeakVoice& voice)
{
    if (voice.language == "sk") return 0;
    if (voice.language == "cs") return 1;
    return 2;
}

}  // namespace

std::vector<EspeakVoice> selectableVoices(const espeak_VOICE* const* list)
{
    std::vector<EspeakVoice> voices;
    for (; list && *list; ++list) {
        // The bytes 5, 's', 'k', 0 give "sk"; a first byte of zero gives an empty language.
        const espeak_VOICE& v = **list;
        // `languages` holds a priority byte, a NUL-terminated language name, and so on.
        EspeakVoice voice{v.name ? v.name : "", v.identifier ? v.identifier : "",
                          v.languages && v.languages[0] ? v.languages + 1 : ""};
        if (selectable(voice)) voices.push_back(std::move(voice));
    }
    // Stability matters here, since voices of equal rank must stay in list order.
    std::stable_sort(voices.begin(), voices.end(),
                     [](const EspeakVoice& a, const EspeakVoice& b) { return rank(a) < rank(b); });
    return voices;
}

}  // namespace tarvika
