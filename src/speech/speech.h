#pragma once

#include "host/host.h"
#include "speech/engine_binding.h"
#include "speech/speech_state.h"
#include "speech/system_voice.h"

#include <string>

namespace tarvika {

// StartStream and EndStream of the system voice drive sapi5speaking.
class Voice5Events final : public SystemVoiceListener {
public:
    explicit Voice5Events(SpeechState& state) : state_(state) {}
    void StartStream() override
    {
        state_.sapi5speaking = true;
        logSpeech(state_, "start");
    }
    void EndStream() override
    {
        state_.sapi5speaking = false;
        logSpeech(state_, "end");
    }

private:
    SpeechState& state_;
};

// Everything the system says goes through here, to the system voice or to the engine.
// Used on the UI thread only; its waits let window events run until the speech has ended.
class Speech {
public:
    Speech(SpeechState& state, Host& host, EngineBinding& engine);

    // The system voice, once connected; until then the system-voice branch reports an error.
    void connectSystemVoice(SystemVoice* voice);
    bool systemVoiceConnected() const { return systemVoice_ != nullptr; }

    // Speak and return when the text has been spoken or stopped; events keep flowing meanwhile.
    void speaktext(const std::string& text);
    // Start speaking and return at once.
    void speakasync(const std::string& text);
    // Silence the engine in use at once.
    void stopspeech();
    // Start speaking something the program adds for a user without a screen reader, and return
    // at once. Unlike speakasync's text, stopspeech cuts it even before the engine counts as ready.
    void announce(const std::string& text);
    // Key echo: the system voice gets the name as markup and returns at once; the engine speaks it
    // like speaktext, whether or not voice output is allowed (echo answers to engineready).
    void speakkeyname(const std::string& name);

private:
    SystemVoice& systemVoice();
    void toEngine(const std::string& text, bool announcement);
    void toSystemVoice(const std::string& text, bool markup);

    SpeechState& state_;
    Host& host_;
    EngineBinding& engine_;
    SystemVoice* systemVoice_ = nullptr;
    Voice5Events voice5Events_;
    // The engine's last text was an announcement.
    bool announcing_ = false;
};

}  // namespace tarvika
