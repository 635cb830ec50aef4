#pragma once

#include "host/screen_reader.h"
#include "host/sim_host.h"
#include "input/char_speaker.h"
#include "input/input_state.h"
#include "runtime/runtime.h"
#include "sim_tone_timer.h"
#include "sound/device_sounds.h"
#include "sound/sound_port.h"
#include "sound/wave_list.h"
#include "speech/engine_binding.h"
#include "speech/speech.h"
#include "speech/tts_engine.h"

#include <memory>
#include <string>
#include <vector>

namespace tarvika::test {

// Everything the dialogs make heard, in order: "say <text>" for speech, "char <text>" for the key
// echo, "tone <item>" for a tone of basicsound and "sound <item>" for a click or the beep.
using Heard = std::vector<std::string>;

// An engine that speaks each text in 10 ms per character on simulated time.
class LoggingEngine final : public TtsEngine {
public:
    LoggingEngine(SimHost& host, Heard& heard) : host_(host), heard_(heard) {}

    bool available() const override { return true; }
    std::vector<std::string> voices() const override { return {"slovak"}; }
    void select(std::size_t) override {}
    void registerSink(TtsNotifySink* sink) override { sink_ = sink; }
    void textData(const std::string& text) override
    {
        heard_.push_back("say " + text);
        endsAt_ = std::max(host_.now(), endsAt_) + 10 * static_cast<std::int64_t>(text.size());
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
        host_.post([this] { if (sink_) sink_->AudioStop(); });
    }
    void inject(const std::string&) override {}
    bool speedGet(std::uint32_t&) override { return false; }
    bool speedSet(std::uint32_t) override { return false; }
    bool pitchGet(std::uint16_t&) override { return false; }
    bool pitchSet(std::uint16_t) override { return false; }
    bool volumeGet(std::uint32_t&) override { return false; }
    bool volumeSet(std::uint32_t) override { return false; }

    int resets = 0;

private:
    SimHost& host_;
    Heard& heard_;
    TtsNotifySink* sink_ = nullptr;
    std::int64_t endsAt_ = 0;
    int generation_ = 0;
};

// An audio output whose every wave is its item's name; a sound played once lasts 50 ms.
class LoggingSoundPort final : public SoundPort {
public:
    LoggingSoundPort(SimHost& host, Heard& heard) : host_(host), heard_(heard) {}

    std::unique_ptr<PreparedWave> prepare(const std::vector<std::uint8_t>& wave) override
    {
        return std::make_unique<Prepared>(std::string(wave.begin(), wave.end()), host_, heard_);
    }

private:
    class Voice final : public SoundVoice {
    public:
        Voice(std::string name, SimHost& host, Heard& heard) : name_(std::move(name)), host_(host), heard_(heard) {}
        void play(bool looped) override
        {
            heard_.push_back((looped ? "tone " : "sound ") + name_);
            endsAt_ = looped ? INT64_MAX : host_.now() + 50;
        }
        void stop() override { endsAt_ = 0; }
        bool playing() const override { return host_.now() < endsAt_; }
        void setFrequency(std::uint32_t) override {}
        void setVolume(std::int32_t) override {}
        void setPan(std::int32_t) override {}

    private:
        std::string name_;
        SimHost& host_;
        Heard& heard_;
        std::int64_t endsAt_ = 0;
    };
    struct Prepared final : PreparedWave {
        Prepared(std::string name, SimHost& host, Heard& heard) : name(std::move(name)), host(host), heard(heard) {}
        std::unique_ptr<SoundVoice> newVoice() override { return std::make_unique<Voice>(name, host, heard); }
        std::string name;
        SimHost& host;
        Heard& heard;
    };

    SimHost& host_;
    Heard& heard_;
};

class LoggingEcho final : public CharSpeaker {
public:
    explicit LoggingEcho(Heard& heard) : heard_(heard) {}
    void speakchar(const std::string& text) override { heard_.push_back("char " + text); }

private:
    Heard& heard_;
};

// The speech, sounds, key echo and run-time state that the dialogs work on, in English, with an
// engine selected and the device sounds on, and no screen reader unless a test says so.
struct DialogWorld {
    DialogWorld()
    {
        speechState.voiceallowed = true;
        binding.setup(&engine);
        binding.selectvoice();
        std::vector<WaveItem> bank;
        for (const char* name : {"snd11", "snd15", "snd25"}) bank.push_back({name, true, 0, bytes(name)});
        for (const char* name : {"beep", "click2", "click16"}) bank.push_back({name, false, 0, bytes(name)});
        waves.load(std::move(bank), &port);
    }

    static std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

    // Play speech and tones to their end.
    void settle()
    {
        host.processEvents();
        while (speechState.engineSpeaking) host.waitForEvents();
    }

    SimHost host;
    Heard heard;
    int languagebase = 2000;
    SpeechState speechState;
    LoggingEngine engine{host, heard};
    EngineBinding binding{speechState};
    Speech speech{speechState, host, binding};
    SoundState soundState;
    LoggingSoundPort port{host, heard};
    WaveList waves;
    SimToneTimer timer{host};
    DeviceSounds sounds{soundState, waves, timer, host};
    LoggingEcho echo{heard};
    RuntimeState runtime;
    InputState input;
    ScreenReader reader;
};

}  // namespace tarvika::test
