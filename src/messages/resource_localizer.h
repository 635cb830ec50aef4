#pragma once

#include "messages/message_id.h"

#include <string>
#include <vector>

namespace tarvika {

// The program's own texts in every language, handed out in Windows-1250.
// A language is a block of ids starting at its base (a multiple of 1000); message 0 is its name.
class TResourceLocalizer {
public:
    TResourceLocalizer() = delete;

    struct Language {
        std::string name;  // Windows-1250
        int base;
    };

    // Probes bases 1000, 2000, 3000 ... adding message 0 of each; stops at the first base whose message 0 is missing.
    static std::vector<Language> ListLanguages();

    // Text with id base + number, converted to Windows-1250; empty when there is no such id.
    static std::string GetString(int base, int number);
    static std::string GetString(int base, MessageId id) { return GetString(base, static_cast<int>(id)); }
};

}  // namespace tarvika
