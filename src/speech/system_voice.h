#pragma once

#include <string>

namespace tarvika {

// Receives the system voice's stream events on the core's thread.
class SystemVoiceListener {
public:
    virtual ~SystemVoiceListener() = default;
    virtual void StartStream() = 0;
    virtual void EndStream() = 0;
};

// The system-voice role: asynchronous speech with a purge and a markup variant.
// Every text gets a StartStream and an EndStream, a purged text too. Called on the core's thread;
// its events come back there through Host::post.
class SystemVoice {
public:
    virtual ~SystemVoice() = default;
    virtual void setListener(SystemVoiceListener* listener) = 0;
    // Queue a text (Windows-1250); returns at once. Throws std::runtime_error on failure.
    virtual void speak(const std::string& cp1250) = 0;
    // Drop the text being spoken and every queued one.
    virtual void purge() = 0;
    // As speak, the text holding markup.
    virtual void speakMarkup(const std::string& cp1250) = 0;
};

}  // namespace tarvika

namespace tarvika {

// Connects the system voice; the connection lives for the rest of the run.
class SystemVoiceConnector {
public:
    virtual ~SystemVoiceConnector() = default;
    // Throws std::runtime_error when the speech service cannot be reached.
    virtual SystemVoice& connectSystemVoice() = 0;
};

}  // namespace tarvika
