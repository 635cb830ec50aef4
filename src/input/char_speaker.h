#pragma once

#include <string>

namespace tarvika {

// Answers a typed character by speaking its name (the key echo).
class CharSpeaker {
public:
    virtual ~CharSpeaker() = default;
    // Speaks the name of the first character of `cp1250`; a capital letter gets a short tone first.
    virtual void speakchar(const std::string& cp1250) = 0;
    // A key went down while a key handler still waits: what that handler would echo from now on
    // is out of date, so nothing is echoed until the next key is handled.
    virtual void keyArrived() {}
    virtual void nextKey() {}
};

}  // namespace tarvika
