#include "speech/speech.h"

#include <stdexcept>

namespace tarvika {

void Voice5Events::StartStream()
{
    speech_.state_.sapi5speaking = true;
}

void Voice5Events::EndStream()
{
    speech_.state_.sapi5speaking = false;
}

void Voice5Events::ConnectionLost(const std::string& detail)
{
    speech_.systemVoiceLost(detail);
}

Speech::Speech(SpeechState& state, Host& host, EngineBinding& engine) : state_(state), host_(host), engine_(engine)
{
}

void Speech::connectSystemVoice(SystemVoice* voice)
{
    if (systemVoice_) systemVoice_->setListener(nullptr);
    systemVoice_ = voice;
    if (systemVoice_) systemVoice_->setListener(&voice5Events_);
}

void Speech::setLanguages(const std::string& captions, const std::string& program)
{
    captionsLanguage_ = captions;
    programLanguage_ = program;
}

void Speech::systemVoiceLost(const std::string& detail)
{
    if (!systemVoice_) return;
    connectSystemVoice(nullptr);
    // The engine speaks from now on; every wait for the system voice ends.
    state_.usesapi5 = false;
    state_.engineready = false;
    state_.sapi5speaking = false;
    if (watcher_) watcher_->systemVoiceLost(detail);
}

SystemVoice& Speech::systemVoice(Words words)
{
    if (!systemVoice_) throw std::runtime_error("The system voice is not connected");
    systemVoice_->setLanguage(words == Words::Program ? programLanguage_ : captionsLanguage_);
    return *systemVoice_;
}

void Speech::speaktext(const std::string& text, Words words)
{
    if (state_.usesapi5) {
        if (text.empty()) return;
        state_.sapi5speaking = true;
        try {
            systemVoice(words).speak(text);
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

void Speech::speakasync(const std::string& text, Words words)
{
    if (state_.usesapi5) {
        systemVoice(words).speak(text);
    } else if (state_.voiceallowed && !text.empty() && engine_.engineSelected()) {
        engine_.submitText(text);
    }
}

void Speech::speakkeyname(const std::string& name)
{
    if (name.empty()) return;
    if (state_.usesapi5) {
        systemVoice(Words::Captions).speakMarkup(name);
    } else if (engine_.engineSelected()) {
        engine_.submitText(name);
        waitWhile(host_, state_.sapi4speaking);
    }
}

void Speech::stopspeech()
{
    if (state_.usesapi5) {
        if (!systemVoice_) throw std::runtime_error("The system voice is not connected");
        systemVoice_->purge();
    } else if (state_.engineready && state_.sapi4speaking) {
        engine_.resetAudio();
    }
}

}  // namespace tarvika
