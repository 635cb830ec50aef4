#pragma once

#include "host/host.h"
#include "speech/engine_binding.h"
#include "speech/speech_state.h"
#include "speech/system_voice.h"

#include <string>

namespace tarvika {

class Speech;

// StartStream and EndStream of the system voice drive systemVoiceSpeaking; a lost connection ends it.
class SystemVoiceEvents final : public SystemVoiceListener {
public:
    explicit SystemVoiceEvents(Speech& speech) : speech_(speech) {}
    void StartStream() override;
    void EndStream() override;
    void ConnectionLost(const LocalText& reason) override;

private:
    Speech& speech_;
};

// Whose words a text holds, which decides the language the system voice reads it in.
enum class Words {
    Captions,  // the program's own captions, messages and key names: the language chosen for them
    Program,   // what the running program prints and the user types for it: Slovak for the game
};

// Everything the system says goes through here, to the system voice or to the engine.
// Used on the UI thread only; its waits let window events run until the speech has ended.
class Speech {
public:
    Speech(SpeechState& state, Host& host, EngineBinding& engine);
    Speech(const Speech&) = delete;
    Speech& operator=(const Speech&) = delete;

    // The system voice, once connected; until then the system-voice branch reports an error.
    void connectSystemVoice(SystemVoice* voice);
    bool systemVoiceConnected() const { return systemVoice_ != nullptr; }
    // Told when the connected system voice is lost; the voice is then disconnected, the switches
    // turn to the engine and every wait for the system voice's speech ends.
    void watchSystemVoice(SystemVoiceLoss* watcher) { watcher_ = watcher; }
    // The language tags of the two kinds of words (see Words); captions default to Czech and the
    // program's words to Slovak.
    void setLanguages(const std::string& captions, const std::string& program);

    // Speak and return when the text has been spoken or stopped; events keep flowing meanwhile.
    void speaktext(const std::string& text, Words words = Words::Captions);
    // Start speaking and return at once.
    void speakasync(const std::string& text, Words words = Words::Captions);
    // Silence the engine in use at once.
    void stopspeech();
    // Start speaking something the program adds for a user without a screen reader, and return
    // at once. Unlike speakasync's text, stopspeech cuts it even before the engine counts as ready.
    void announce(const std::string& text);
    // Key echo: the system voice gets the name as markup and returns at once; the engine speaks it
    // like speaktext, whether or not voice output is allowed (echo answers to engineready).
    void speakkeyname(const std::string& name);

private:
    friend class SystemVoiceEvents;
    // The system voice, told the language of the words that follow.
    SystemVoice& systemVoice(Words words);
    const std::string& language(Words words) const;
    void systemVoiceLost(const LocalText& reason);
    // Hands a text on, recorded in the speech log first.
    void toEngine(const std::string& text, Words words, bool announcement);
    void toSystemVoice(const std::string& text, Words words, bool markup);

    SpeechState& state_;
    Host& host_;
    EngineBinding& engine_;
    SystemVoice* systemVoice_ = nullptr;
    SystemVoiceLoss* watcher_ = nullptr;
    std::string captionsLanguage_ = "cs";
    std::string programLanguage_ = "sk";
    SystemVoiceEvents systemVoiceEvents_{*this};
    // The engine's last text was an announcement.
    bool announcing_ = false;
};

}  // namespace tarvika
