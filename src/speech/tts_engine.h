#pragma once

#include "text/cp1250.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvika {

// Receives the engine's notices on the core's thread (delivered through Host::post).
class TtsNotifySink {
public:
    virtual ~TtsNotifySink() = default;
    virtual void AudioStart() = 0;
    virtual void AudioStop() = 0;
};

// The text-to-speech engine role: voices with attributes, a text queue and an audio reset.
// Texts are Windows-1250 bytes. Methods are called on the core's thread only.
class TtsEngine {
public:
    virtual ~TtsEngine() = default;

    // True when the engine and its voice list could be set up.
    virtual bool available() const = 0;
    // Voice (mode) names in the engine's order, Windows-1250.
    virtual std::vector<std::string> voices() const = 0;
    // The same names in UTF-8 as the engine spells them, for showing: a name Windows-1250 cannot
    // spell whole is shown as it is.
    virtual std::vector<std::string> voiceTitles() const;
    // Make the voice at `index` the one that speaks. Throws std::runtime_error on failure.
    virtual void select(std::size_t index) = 0;

    // The sink gets AudioStart when a text is accepted and AudioStop when the last queued
    // sample has been played or after audioReset. nullptr unregisters.
    virtual void registerSink(TtsNotifySink* sink) = 0;

    // The language of the texts queued from now on, a tag such as "en" ("" for none): a voice
    // that does not speak it reads them with the rules of one that does, at the same speed, pitch
    // and volume. An engine without such voices ignores it.
    virtual void setLanguage(const std::string& /*tag*/) {}
    // Queue a text; returns at once. Throws std::runtime_error on failure.
    virtual void textData(const std::string& cp1250) = 0;
    // Cut the current text at once and drop the queued ones; AudioStop follows.
    virtual void audioReset() = 0;
    // Apply a control tag such as "\Spd=150\".
    virtual void inject(const std::string& tag) = 0;

    // Attributes: get returns false when not implemented; set clamps to the engine's range.
    virtual bool speedGet(std::uint32_t& value) = 0;
    virtual bool speedSet(std::uint32_t value) = 0;
    virtual bool pitchGet(std::uint16_t& value) = 0;
    virtual bool pitchSet(std::uint16_t value) = 0;
    virtual bool volumeGet(std::uint32_t& value) = 0;
    virtual bool volumeSet(std::uint32_t value) = 0;
};

inline std::vector<std::string> TtsEngine::voiceTitles() const
{
    std::vector<std::string> titles;
    for (const std::string& name : voices()) titles.push_back(cp1250ToUtf8(name));
    return titles;
}

}  // namespace tarvika
