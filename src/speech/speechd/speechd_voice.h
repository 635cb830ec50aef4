#pragma once

#include "host/host.h"
#include "speech/system_voice.h"

#include <memory>

namespace tarvika {

// The system-voice role over speech-dispatcher (libspeechd, threaded mode). Texts go out with
// priority "message", so they queue in order; everything is sent as SSML. The notices BEGIN, END
// and CANCEL arrive on libspeechd's thread and are posted to the host as StartStream and EndStream;
// a text dropped by purge gets CANCEL and no END, so CANCEL counts as its end.
// Every method runs on the UI thread.
class SpeechdVoice final : public SystemVoice {
public:
    // Connects to the user's speech-dispatcher. With `autospawn`, libspeechd starts the daemon
    // when none runs. Throws std::runtime_error when no connection can be made.
    SpeechdVoice(Host& host, bool autospawn);
    ~SpeechdVoice() override;
    SpeechdVoice(const SpeechdVoice&) = delete;
    SpeechdVoice& operator=(const SpeechdVoice&) = delete;

    void setListener(SystemVoiceListener* listener) override;
    // An empty text is not sent (the service would drop the connection) and gets no notices.
    void speak(const std::string& cp1250) override;
    void purge() override;
    void speakMarkup(const std::string& cp1250) override;

    struct Slot;

private:
    void say(const std::string& ssml);

    void* connection_ = nullptr;  // libspeechd's SPDConnection
    std::shared_ptr<Slot> slot_;
};

}  // namespace tarvika
