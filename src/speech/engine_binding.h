#pragma once

#include "speech/speech_state.h"
#include "speech/tts_engine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvika {

// The engine's notices drive engineSpeaking.
class EngineSpeakingSink final : public TtsNotifySink {
public:
    explicit EngineSpeakingSink(SpeechState& state) : state_(state) {}
    void AudioStart() override
    {
        state_.engineSpeaking = true;
        state_.engineStarting = false;
        logSpeech(state_, "start");
    }
    void AudioStop() override
    {
        state_.engineSpeaking = false;
        state_.engineStarting = false;
        logSpeech(state_, "end");
    }

private:
    SpeechState& state_;
};

// What probing an attribute found: its range and the value it had before.
struct AttributeRange {
    std::uint32_t lowest = 0;
    std::uint32_t highest = 0;
    std::uint32_t current = 0;
};

// The engine with voices (modes): the enumeration, the mode fetched from it, whether an engine has
// been selected, and the requests the rest of the system makes of it. `engine` may be null when no
// engine could be built.
class EngineBinding {
public:
    struct Mode {
        std::size_t position = 0;  // in the engine's enumeration: what selects it
        std::string name;
    };

    explicit EngineBinding(SpeechState& state) : state_(state), sink_(state) {}

    // Forget any earlier engine, selection and fetched mode; take `engine` (null: none) and fetch
    // its first mode, so that callers without a voice list can select at once.
    void setup(TtsEngine* engine);

    bool available() const { return engine_ != nullptr && engine_->available(); }

    // The names of the engine's modes in enumeration order (empty when unavailable).
    std::vector<std::string> modeNames() const;
    // The same names in UTF-8, for showing them as the engine spells them.
    std::vector<std::string> modeTitles() const;
    // Restarts the enumeration and fetches one mode `position` + 1 times; the last one fetched
    // becomes the selected mode. Nothing happens when unavailable.
    void fetchMode(std::size_t position);
    const std::optional<Mode>& selectedMode() const { return mode_; }

    // The selection without the attribute ranges: unregisters the notices from an engine in use,
    // creates the engine of the selected mode and sets engineready. False (and nothing done) when
    // unavailable or no mode has been fetched. Throws when the engine refuses the mode.
    bool selectEngine();
    // The notices of the selected engine drive engineSpeaking from now on.
    void registerSink();
    // selectEngine and registerSink, for callers that show no ranges.
    void selectvoice();
    bool engineSelected() const { return selected_; }

    // Each reads the attribute, sets it back, sets 0 and all ones to find the ends of its range and
    // sets the value read at first again. Empty when the engine does not implement it.
    std::optional<AttributeRange> probeSpeed();
    std::optional<AttributeRange> probePitch();
    std::optional<AttributeRange> probeVolume();

    void setLanguage(const std::string& tag);
    void submitText(const std::string& text);
    void resetAudio();
    void inject(const std::string& tag);

private:
    SpeechState& state_;
    TtsEngine* engine_ = nullptr;
    EngineSpeakingSink sink_;
    std::optional<Mode> mode_;
    bool selected_ = false;
};

}  // namespace tarvika
