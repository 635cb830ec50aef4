#pragma once

#include <string>

namespace tarvika {

// Answers a typed character by speaking its name (the key echo).
class CharSpeaker {
public:
    virtual ~CharSpeaker() = default;
    // Speaks the name of the first character of `cp1250`; a capital letter gets a short tone first.
    virtual void speakchar(const std::string& cp1250) = 0;
};

}  // namespace tarvika
