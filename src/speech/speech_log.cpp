/*
 * Appends one timestamped line per event and does nothing when the file could not be opened.
 */
#include "speech/speech_log.h"

#include "text/cp1250.h"

#include <ctime>

namespace tarvika {

SpeechLog::SpeechLog(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}

SpeechLog::~SpeechLog()
{
    if (file_) std::fclose(file_);
}

void SpeechLog::write(const char* event, const std::string& cp1250Text)
{
    if (!file_) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::string text = cp1250ToUtf8(cp1250Text);
    // Line breaks become spaces, so an event stays on one line.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    std::fprintf(file_, "%lld.%06ld %s %s\n", static_cast<long long>(now.tv_sec), now.tv_nsec / 1000, event,
                 text.c_str());
    // Flushed per event, so readers see it immediately.
    std::fflush(file_);
}

}  // namespace tarvika
