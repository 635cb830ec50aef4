#include "speech/announcer.h"

#include <exception>

namespace tarvika {

void SpeechAnnouncer::announce(const std::vector<std::string>& texts)
{
    if (reader_.present()) return;
    try {
        voice_.prepareSpeakingVoice();
        speech_.stopspeech();
        for (const std::string& text : texts) speech_.announce(text);
    } catch (const std::exception&) {
        // Nothing is said; the box or dialog is there all the same.
    }
}

void SpeechAnnouncer::cut()
{
    if (reader_.present()) return;
    try {
        speech_.stopspeech();
    } catch (const std::exception&) {
    }
}

}  // namespace tarvika
