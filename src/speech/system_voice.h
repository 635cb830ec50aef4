#pragma once

#include "messages/user_error.h"

#include <string>

namespace tarvika {

// "The system voice is not connected"

// Receives the system voice's stream events on the core's thread.
class SystemVoiceListener {
public:
    virtual ~SystemVoiceListener() = default;
    virtual void StartStream() = 0;
    virtual void EndStream() = 0;
    // The service is gone or dropped the connection: no further event comes. Told once, with why.
    virtual void ConnectionLost(const LocalText& /*reason*/) {}
};

// The system-voice role: asynchronous speech with a purge and a markup variant.
// Every text gets a StartStream and an EndStream, a purged text too. Called on the core's thread;
// its events come back there through Host::post.
class SystemVoice {
public:
    virtual ~SystemVoice() = default;
    virtual void setListener(SystemVoiceListener* listener) = 0;
    // The language of the texts that follow, as a language tag ("sk", "cs", "en"); the service
    // reads them with that language's rules and a voice of it where it has one.
    virtual void setLanguage(const std::string& /*tag*/) {}
    // Queue a text (Windows-1250); returns at once. Throws std::runtime_error on failure.
    virtual void speak(const std::string& cp1250) = 0;
    // Drop the text being spoken and every queued one.
    virtual void purge() = 0;
    // As speak, the text holding markup.
    virtual void speakMarkup(const std::string& cp1250) = 0;
};

// Connects the system voice; the connection lives until the voice is lost or the program ends.
class SystemVoiceConnector {
public:
    virtual ~SystemVoiceConnector() = default;
    // Throws a UserError with the service's reason when it cannot be reached.
    virtual SystemVoice& connectSystemVoice() = 0;
};

// Told on the core's thread when the connected system voice is lost for good.
class SystemVoiceLoss {
public:
    virtual ~SystemVoiceLoss() = default;
    virtual void systemVoiceLost(const LocalText& reason) = 0;
};

}  // namespace tarvika
