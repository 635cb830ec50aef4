#pragma once

#include "host/host.h"
#include "speech/system_voice.h"

#include <memory>
#include <string>
#include <thread>

namespace tarvika {

// The system-voice role over speech-dispatcher (libspeechd, threaded mode). Texts go out with
// priority "message", so they queue in order; everything is sent as SSML, in the language last
// set. The notices BEGIN, END and CANCEL arrive on libspeechd's thread and are posted to the host
// as StartStream and EndStream; a text dropped by purge gets CANCEL and no END, so CANCEL counts
// as its end.
//
// A thread of its own makes every call into libspeechd, in the order of the requests, so that a
// service that hangs or dies never stops the UI thread. When the service dies or drops the
// connection, ConnectionLost is posted once and nothing more is sent. The methods below run on
// the UI thread and return at once, except the constructor and the destructor, which wait a
// bounded time.
class SpeechdVoice final : public SystemVoice {
public:
    // Connects to the user's speech-dispatcher, waiting in the event loop without taking keys.
    // With `autospawn`, libspeechd starts the daemon when none runs. Throws std::runtime_error
    // with the service's reason when no connection can be made or the service does not answer.
    SpeechdVoice(Host& host, bool autospawn);
    // Cancels what the service still has of this program and closes the connection, waiting at
    // most about a second for a service that does not answer.
    ~SpeechdVoice() override;
    SpeechdVoice(const SpeechdVoice&) = delete;
    SpeechdVoice& operator=(const SpeechdVoice&) = delete;

    void setListener(SystemVoiceListener* listener) override;
    void setLanguage(const std::string& tag) override;
    // An empty text is not sent (the service would drop the connection) and gets no notices.
    void speak(const std::string& cp1250) override;
    void purge() override;
    void speakMarkup(const std::string& cp1250) override;

    // speech-dispatcher's volume (-100..100) that the texts are spoken with.
    static int volume();

    struct Link;

private:
    void say(std::string ssml);
    void shutDown();

    std::shared_ptr<Link> link_;
    std::thread worker_;
    std::string language_;
};

}  // namespace tarvika
