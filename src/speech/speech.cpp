#include "speech/speech.h"

#include <stdexcept>

namespace tarvika {

Speech::Speech(SpeechState& state, Host& host, EngineBinding& engine)
    : state_(state), host_(host), engine_(engine), voice5Events_(state)
{
}

void Speech::connectSystemVoice(SystemVoice* voice)
{
    if (systemVoice_) systemVoice_->setListener(nullptr);
    systemVoice_ = voice;
    if (systemVoice_) systemVoice_->setListener(&voice5Events_);
}

SystemVoice& Speech::systemVoice()
{
    if (!systemVoice_) throw std::runtime_error("The system voice is not connected");
    return *systemVoice_;
}

void Speech::toEngine(const std::string& text, bool announcement)
{
    logSpeech(state_, "say", text);
    announcing_ = announcement;
    engine_.submitText(text);
}

void Speech::toSystemVoice(const std::string& text, bool markup)
{
    logSpeech(state_, "say", text);
    if (markup) systemVoice().speakMarkup(text);
    else systemVoice().speak(text);
}

void Speech::speaktext(const std::string& text)
{
    if (state_.usesapi5) {
        if (text.empty()) return;
        state_.sapi5speaking = true;
        try {
            toSystemVoice(text, false);
        } catch (...) {
            state_.sapi5speaking = false;
            throw;
        }
        waitWhile(host_, state_.sapi5speaking);
        return;
    }
    if (state_.voiceallowed && !text.empty() && engine_.engineSelected()) {
        toEngine(text, false);
        waitWhile(host_, state_.sapi4speaking);
    }
}

void Speech::speakasync(const std::string& text)
{
    if (state_.usesapi5) {
        toSystemVoice(text, false);
    } else if (state_.voiceallowed && !text.empty() && engine_.engineSelected()) {
        toEngine(text, false);
    }
}

void Speech::announce(const std::string& text)
{
    if (text.empty()) return;
    if (state_.usesapi5) {
        toSystemVoice(text, false);
    } else if (state_.voiceallowed && engine_.engineSelected()) {
        toEngine(text, true);
    }
}

void Speech::speakkeyname(const std::string& name)
{
    if (name.empty()) return;
    if (state_.usesapi5) {
        toSystemVoice(name, true);
    } else if (engine_.engineSelected()) {
        toEngine(name, false);
        waitWhile(host_, state_.sapi4speaking);
    }
}

void Speech::stopspeech()
{
    if (state_.usesapi5) {
        logSpeech(state_, "stop");
        systemVoice().purge();
    } else if ((state_.engineready || announcing_) && state_.sapi4speaking) {
        logSpeech(state_, "stop");
        engine_.resetAudio();
    }
}

}  // namespace tarvika
