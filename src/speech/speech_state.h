#pragma once

#include "speech/speech_log.h"

namespace tarvika {

// The speech switches and the two speaking flags; the flags follow the engines' notices only.
struct SpeechState {
    bool voiceallowed = false;
    bool useSystemVoice = false;
    bool engineready = false;
    bool engineSpeaking = false;
    // A text went to the engine and its AudioStart has not been handled yet: a key that comes
    // meanwhile must still cut it.
    bool engineStarting = false;
    bool systemVoiceSpeaking = false;
    // Where what is said is recorded; none in ordinary use.
    SpeechLog* log = nullptr;
};

inline void logSpeech(const SpeechState& state, const char* event, const std::string& text = {})
{
    if (state.log) state.log->write(event, text);
}

}  // namespace tarvika
