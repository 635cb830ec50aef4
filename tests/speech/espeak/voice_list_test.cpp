/*
 * Checks how selectableVoices turns a null-terminated array of espeak-ng voices into the list
 * offered: Slovak, Czech, then the others, without the mb/ and variant entries.
 */
#include "speech/espeak/voice_list.h"

#include <gtest/gtest.h>

namespace tarvika {
namespace {

espeak_VOICE voice(const char* name, const char* languages, const char* identifier)
{
    espeak_VOICE v{};
    v.name = name;
    v.languages = languages;
    v.identifier = identifier;
    return v;
}

TEST(SelectableVoices, SlovakThenCzechThenTheRestWithoutMbrolaOrVariants)
{
    // Each language entry is a byte, then a zero-ended name. The literals are split after the byte
    // because a hex escape takes in each hex digit that follows, such as the a of af.
    const espeak_VOICE voices[] = {
        voice("Afrikaans", "\x05" "af\0", "gmw/af"),
        voice("czech-mbrola-2", "\x05" "cs\0", "mb/mb-cz2"),
        voice("Czech", "\x05" "cs\0", "zlw/cs"),
        voice("klatt", "\x05" "variant\0", "!v/klatt"),
        voice("English", "\x02" "en-gb\0\x02" "en\0", "gmw/en"),
        voice("Slovak", "\x05" "sk\0", "zlw/sk"),
        voice("Zulu", "\x05" "zu\0", "bnt/zu"),
    };
    std::vector<const espeak_VOICE*> list;
    for (const espeak_VOICE& v : voices) list.push_back(&v);
    list.push_back(nullptr);

    std::vector<std::string> names;
    for (const EspeakVoice& v : selectableVoices(list.data())) names.push_back(v.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Slovak", "Czech", "Afrikaans", "English", "Zulu"}));

    // With the end mark alone the list comes out empty.
    const espeak_VOICE* none[] = {nullptr};
    EXPECT_TRUE(selectableVoices(none).empty());
}

}  // namespace
}  // namespace tarvika
