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

void Speech::speaktext(const std::string& text)
{
    if (state_.usesapi5) {
        if (text.empty()) return;
        state_.sapi5speaking = true;
        try {
            systemVoice().speak(text);
        } catch (...) {
            state_.sapi5speaking = false;
            throw;
        }
        waitWhile(host_, state_.sapi5speaking);
        return;
    }
    if (state_.voiceallowed && !text.empty() && engine_.engineSelected()) {
        engine_.submitText(text);
        waitWhile(host_, state_.sapi4speaking);
    }
}

void Speech::speakasync(const std::string& text)
{
    if (state_.usesapi5) {
        systemVoice().speak(text);
    } else if (state_.voiceallowed && !text.empty() && engine_.engineSelected()) {
        engine_.submitText(text);
    }
}

void Speech::speakkeyname(const std::string& name)
{
    if (name.empty()) return;
    if (state_.usesapi5) {
        systemVoice().speakMarkup(name);
    } else if (engine_.engineSelected()) {
        engine_.submitText(name);
        waitWhile(host_, state_.sapi4speaking);
    }
}

void Speech::stopspeech()
{
    if (state_.usesapi5) {
        systemVoice().purge();
    } else if (state_.engineready && state_.sapi4speaking) {
        engine_.resetAudio();
    }
}

}  // namespace tarvika
