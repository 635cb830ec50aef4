/*
 * Routes each text to the system voice or to the engine, as state_.useSystemVoice says at the
 * moment of the call. The blocking calls then wait on a speaking flag in the shared SpeechState,
 * while the voice's notices, arriving through the event loop, clear it. Losing the system voice
 * clears the same flag and switches later texts to the engine.
 */
#include "speech/speech.h"

#include <stdexcept>

namespace tarvika {

void SystemVoiceEvents::StartStream()
{
    speech_.state_.systemVoiceSpeaking = true;
    logSpeech(speech_.state_, "start");
}

void SystemVoiceEvents::EndStream()
{
    speech_.state_.systemVoiceSpeaking = false;
    logSpeech(speech_.state_, "end");
}

void SystemVoiceEvents::ConnectionLost(const LocalText& reason)
{
    speech_.systemVoiceLost(reason);
}

Speech::Speech(SpeechState& state, Host& host, EngineBinding& engine) : state_(state), host_(host), engine_(engine)
{
}

void Speech::connectSystemVoice(SystemVoice* voice)
{
    // The old voice is detached first, so that its late notices cannot change the flags once
    // another voice is in use.
    if (systemVoice_) systemVoice_->setListener(nullptr);
    systemVoice_ = voice;
    if (systemVoice_) systemVoice_->setListener(&systemVoiceEvents_);
}

void Speech::setLanguages(const std::string& captions, const std::string& program)
{
    captionsLanguage_ = captions;
    programLanguage_ = program;
}

void Speech::systemVoiceLost(const LocalText& reason)
{
    // A second report of a loss finds no voice and does nothing. On the first, the voice must
    // still exist, because disconnecting calls its setListener.
    if (!systemVoice_) return;
    connectSystemVoice(nullptr);
    // The engine speaks from now on; every wait for the system voice ends.
    state_.useSystemVoice = false;
    state_.engineready = false;
    state_.systemVoiceSpeaking = false;
    if (watcher_) watcher_->systemVoiceLost(reason);
}

const std::string& Speech::language(Words words) const
{
    return words == Words::Program ? programLanguage_ : captionsLanguage_;
}

SystemVoice& Speech::systemVoice(Words words)
{
    if (!systemVoice_) throw UserError({MessageId::SystemVoiceNotConnected, {}});
    systemVoice_->setLanguage(language(words));
    return *systemVoice_;
}

void Speech::toEngine(const std::string& text, Words words, bool announcement)
{
    logSpeech(state_, "say", text);
    // Set for each text, so stopspeech judges by the latest one only.
    announcing_ = announcement;
    state_.engineStarting = true;
    engine_.setLanguage(language(words));
    engine_.submitText(text);
}

void Speech::toSystemVoice(const std::string& text, Words words, bool markup)
{
    SystemVoice& voice = systemVoice(words);
    logSpeech(state_, "say", text);
    if (markup) voice.speakMarkup(text);
    else voice.speak(text);
}

void Speech::speaktext(const std::string& text, Words words)
{
    if (state_.useSystemVoice) {
        // An empty text may bring no EndStream, and the wait below would then never end.
        if (text.empty()) return;
        // Raised before the text is handed over: StartStream comes only later through the event
        // loop, and with the flag still false the wait would return at once.
        state_.systemVoiceSpeaking = true;
        try {
            toSystemVoice(text, words, false);
        } catch (...) {
            // A text that was refused brings no EndStream to clear the flag.
            state_.systemVoiceSpeaking = false;
            throw;
        }
        waitWhile(host_, state_.systemVoiceSpeaking);
        return;
    }
    if (state_.voiceallowed && !text.empty() && engine_.engineSelected()) {
        toEngine(text, words, false);
        waitWhile(host_, state_.engineSpeaking);
    }
}

void Speech::speakasync(const std::string& text, Words words)
{
    if (state_.useSystemVoice) {
        toSystemVoice(text, words, false);
    } else if (state_.voiceallowed && !text.empty() && engine_.engineSelected()) {
        toEngine(text, words, false);
    }
}

void Speech::announce(const std::string& text)
{
    if (text.empty()) return;
    if (state_.useSystemVoice) {
        toSystemVoice(text, Words::Captions, false);
    } else if (state_.voiceallowed && engine_.engineSelected()) {
        toEngine(text, Words::Captions, true);
    }
}

void Speech::speakkeyname(const std::string& name)
{
    if (name.empty()) return;
    if (state_.useSystemVoice) {
        toSystemVoice(name, Words::Captions, true);
    } else if (engine_.engineSelected()) {
        toEngine(name, Words::Captions, false);
        waitWhile(host_, state_.engineSpeaking);
    }
}

void Speech::stopspeech()
{
    if (state_.useSystemVoice) {
        if (!systemVoice_) throw UserError({MessageId::SystemVoiceNotConnected, {}});
        logSpeech(state_, "stop");
        // The speaking flag is left alone here; the purged text's EndStream clears it and so
        // releases a waiting speaktext.
        systemVoice_->purge();
    } else if ((state_.engineready || announcing_) && (state_.engineSpeaking || state_.engineStarting)) {
        logSpeech(state_, "stop");
        engine_.resetAudio();
    }
}

}  // namespace tarvika
