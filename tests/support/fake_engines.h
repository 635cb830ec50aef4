#pragma once

#include "host/sim_host.h"
#include "speech/system_voice.h"
#include "speech/tts_engine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvika::test {

// An engine that "speaks" each text in 10 ms per character on simulated time.
class FakeEngine final : public TtsEngine {
public:
    explicit FakeEngine(SimHost& host, std::vector<std::string> voices = {"slovak", "czech"})
        : host_(host), voices_(std::move(voices))
    {
    }

    bool available() const override { return isAvailable; }
    std::vector<std::string> voices() const override { return voices_; }
    void select(std::size_t index) override { selectedVoice = static_cast<int>(index); }
    void registerSink(TtsNotifySink* sink) override { sink_ = sink; }

    void setLanguage(const std::string& tag) override { language_ = tag; }
    void textData(const std::string& text) override
    {
        texts.push_back(text);
        // Kept in step with texts: languages[i] is the language in force when texts[i] arrived, so
        // a later setLanguage doesn't change it.
        languages.push_back(language_);
        const std::int64_t start = std::max(host_.now(), endsAt_);
        endsAt_ = start + 10 * static_cast<std::int64_t>(text.size());
        const int generation = generation_;
        host_.post([this] { if (sink_) sink_->AudioStart(); });
        host_.schedule(endsAt_, [this, generation, end = endsAt_] {
            if (generation == generation_ && end == endsAt_ && sink_) sink_->AudioStop();
        });
    }
    void audioReset() override
    {
        ++resets;
        ++generation_;
        endsAt_ = host_.now();
        // Posted even when nothing was playing, so every reset yields a stop.
        host_.post([this] { if (sink_) sink_->AudioStop(); });
    }
    void inject(const std::string& tag) override { injected.push_back(tag); }

    // The attribute calls all report failure, and the getters leave the caller's variable
    // unwritten.
    bool speedGet(std::uint32_t&) override { return false; }
    bool speedSet(std::uint32_t) override { return false; }
    bool pitchGet(std::uint16_t&) override { return false; }
    bool pitchSet(std::uint16_t) override { return false; }
    bool volumeGet(std::uint32_t&) override { return false; }
    bool volumeSet(std::uint32_t) override { return false; }

    bool isAvailable = true;
    int selectedVoice = -1;
    int resets = 0;
    std::vector<std::string> texts;
    std::vector<std::string> languages;  // of each text, as last set
    std::vector<std::string> injected;

private:
    SimHost& host_;
    std::vector<std::string> voices_;
    std::string language_;
    TtsNotifySink* sink_ = nullptr;
    std::int64_t endsAt_ = 0;
    int generation_ = 0;
};

// A system voice that speaks each text in 10 ms per character; a purge ends every queued text.
class FakeSystemVoice final : public SystemVoice {
public:
    explicit FakeSystemVoice(SimHost& host) : host_(host) {}

    void setListener(SystemVoiceListener* listener) override { listener_ = listener; }
    void setLanguage(const std::string& tag) override { language_ = tag; }
    void speak(const std::string& text) override { queue(text, false); }
    void speakMarkup(const std::string& text) override { queue(text, true); }
    void purge() override
    {
        ++purges;
        ++generation_;
        // Counted before the reset to 0, because the posted ends run later. With three texts
        // queued and the first finished, two ends are posted; a text that never started gets its
        // end without a start.
        const int pending = pending_;
        pending_ = 0;
        endsAt_ = host_.now();
        for (int i = 0; i < pending; ++i) host_.post([this] { if (listener_) listener_->EndStream(); });
    }

    // The service goes away: the texts it had are never ended, the listener hears of the loss.
    void lose(const LocalText& reason = {MessageId::SystemVoiceNotConnected, {}})
    {
        ++generation_;
        // The reason is captured by value, since the default argument is a temporary that is gone
        // when the task runs.
        host_.post([this, reason] {
            if (listener_) listener_->ConnectionLost(reason);
        });
    }

    int purges = 0;
    std::vector<std::string> texts;
    std::vector<std::string> languages;  // of each text, as last set
    std::vector<bool> markup;

private:
    void queue(const std::string& text, bool isMarkup)
    {
        texts.push_back(text);
        languages.push_back(language_);
        markup.push_back(isMarkup);
        const std::int64_t start = std::max(host_.now(), endsAt_);
        endsAt_ = start + 10 * static_cast<std::int64_t>(text.size());
        ++pending_;
        const int generation = generation_;
        // Start and end are scheduled per text. At time 0, texts of 4 and 6 characters start at 0
        // and 40 ms and end at 40 and 100 ms.
        host_.schedule(start, [this, generation] {
            if (generation == generation_ && listener_) listener_->StartStream();
        });
        host_.schedule(endsAt_, [this, generation] {
            // Must come before the decrement: purge() has already set pending_ to 0 and posted the
            // ends, so an outdated callback would count the text twice and take pending_ below
            // zero.
            if (generation != generation_) return;
            --pending_;
            if (listener_) listener_->EndStream();
        });
    }

    SimHost& host_;
    SystemVoiceListener* listener_ = nullptr;
    std::string language_;
    std::int64_t endsAt_ = 0;
    int pending_ = 0;
    int generation_ = 0;
};

}  // namespace tarvika::test
