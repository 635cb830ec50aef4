#include "speech/speechd/speechd_voice.h"

#include "speech/speechd/ssml.h"
#include "text/cp1250.h"

#include <libspeechd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>

namespace tarvika {

// Shared with the posted notices, so that a notice arriving after the voice is gone finds no
// listener. `listener` is touched on the UI thread only.
struct SpeechdVoice::Slot {
    Host& host;
    SystemVoiceListener* listener = nullptr;
};

namespace {

SPDConnection* spd(void* connection)
{
    return static_cast<SPDConnection*>(connection);
}

// libspeechd's callbacks carry no user data: find the voice by its client id.
std::mutex registryMutex;
std::map<std::size_t, std::shared_ptr<SpeechdVoice::Slot>>& registry()
{
    static std::map<std::size_t, std::shared_ptr<SpeechdVoice::Slot>> slots;
    return slots;
}

// Runs on libspeechd's thread: only posts, never calls libspeechd (that would deadlock).
void notice(std::size_t, std::size_t clientId, SPDNotificationType type)
{
    std::shared_ptr<SpeechdVoice::Slot> slot;
    {
        std::lock_guard lock(registryMutex);
        const auto found = registry().find(clientId);
        if (found == registry().end()) return;
        slot = found->second;
    }
    const bool start = type == SPD_EVENT_BEGIN;
    slot->host.post([slot, start] {
        if (!slot->listener) return;
        if (start)
            slot->listener->StartStream();
        else
            slot->listener->EndStream();
    });
}

}  // namespace

SpeechdVoice::SpeechdVoice(Host& host, bool autospawn) : slot_(std::make_shared<Slot>(Slot{host}))
{
    char* error = nullptr;
    SPDConnection* connection = spd_open2("tarvika", "main", nullptr, SPD_MODE_THREADED, nullptr, autospawn ? 1 : 0, &error);
    connection_ = connection;
    if (!connection) {
        std::string reason = error ? error : "unknown error";
        std::free(error);
        throw std::runtime_error("Cannot connect to speech-dispatcher: " + reason);
    }
    const int client = spd_get_client_id(spd(connection_));
    if (client < 0) {
        spd_close(spd(connection_));
        throw std::runtime_error("speech-dispatcher did not name the connection");
    }
    {
        std::lock_guard lock(registryMutex);
        registry()[static_cast<std::size_t>(client)] = slot_;
    }
    connection->callback_begin = notice;
    connection->callback_end = notice;
    connection->callback_cancel = notice;
    if (spd_set_notification_on(spd(connection_), SPD_BEGIN) != 0 || spd_set_notification_on(spd(connection_), SPD_END) != 0 ||
        spd_set_notification_on(spd(connection_), SPD_CANCEL) != 0 ||
        spd_set_data_mode(spd(connection_), SPD_DATA_SSML) != 0) {
        spd_close(spd(connection_));
        std::lock_guard lock(registryMutex);
        registry().erase(static_cast<std::size_t>(client));
        throw std::runtime_error("speech-dispatcher refused the connection's settings");
    }
}

SpeechdVoice::~SpeechdVoice()
{
    slot_->listener = nullptr;
    const int client = spd_get_client_id(spd(connection_));
    // Closing ends libspeechd's thread, so no callback runs afterwards.
    spd_close(spd(connection_));
    std::lock_guard lock(registryMutex);
    registry().erase(static_cast<std::size_t>(client));
}

void SpeechdVoice::setListener(SystemVoiceListener* listener)
{
    slot_->listener = listener;
}

void SpeechdVoice::say(const std::string& ssml)
{
    if (spd_say(spd(connection_), SPD_MESSAGE, ssml.c_str()) < 0)
        throw std::runtime_error("speech-dispatcher refused the text");
}

void SpeechdVoice::speak(const std::string& cp1250)
{
    if (cp1250.empty()) return;
    say(plainTextAsSsml(cp1250ToUtf8(cp1250)));
}

void SpeechdVoice::speakMarkup(const std::string& cp1250)
{
    if (cp1250.empty()) return;
    say(markupAsSsml(cp1250ToUtf8(cp1250)));
}

void SpeechdVoice::purge()
{
    if (spd_cancel(spd(connection_)) != 0) throw std::runtime_error("speech-dispatcher refused to stop speaking");
}

}  // namespace tarvika
