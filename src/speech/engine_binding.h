#pragma once

#include "speech/speech_state.h"
#include "speech/tts_engine.h"

#include <optional>
#include <string>

namespace tarvika {

// The engine's notices drive sapi4speaking.
class TTTSNotifySink final : public TtsNotifySink {
public:
    explicit TTTSNotifySink(SpeechState& state) : state_(state) {}
    void AudioStart() override { state_.sapi4speaking = true; }
    void AudioStop() override { state_.sapi4speaking = false; }

private:
    SpeechState& state_;
};

// The engine with voices: which voice is chosen, whether one has been selected, and the requests
// the rest of the system makes of it. `engine` may be null when no engine could be built.
class EngineBinding {
public:
    explicit EngineBinding(SpeechState& state) : state_(state), sink_(state) {}

    // Forget any earlier engine and selection; take `engine` (null: none) and choose its first voice.
    void setup(TtsEngine* engine);

    bool available() const { return engine_ != nullptr && engine_->available(); }
    // Makes the chosen voice the speaking one, registers the notices and sets engineready.
    void selectvoice();
    bool engineSelected() const { return selected_; }

    void submitText(const std::string& text);
    void resetAudio();
    void inject(const std::string& tag);

private:
    SpeechState& state_;
    TtsEngine* engine_ = nullptr;
    TTTSNotifySink sink_;
    std::optional<std::size_t> chosenVoice_;
    bool selected_ = false;
};

}  // namespace tarvika
