#pragma once

#include "speech/espeak/leading_silence.h"
#include "speech/espeak/voice_list.h"
#include "speech/tts_engine.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace tarvika {

class AudioDevice;
class Host;
class PcmStream;

// The text-to-speech engine role over espeak-ng. espeak-ng synthesises on its own thread far
// faster than real time; each utterance's samples go, without the silence espeak-ng starts it with,
// to a PcmStream, whose play position decides when speech ends. An utterance that is all silence
// still gives its notices. espeak-ng's state is process-wide: one engine at a time (a second one is unavailable);
// espeak-ng stays initialised after the engine is gone.
//
// The engine is available as soon as espeak-ng and its voices are installed, audio or not. Until
// it is attached to an audio device it is silent: texts are dropped without notices, while the
// voice and the attributes set meanwhile are kept and take effect at the attachment.
//
// Notices: AudioStart is posted when a text is accepted while nothing is being spoken;
// AudioStop when the last sample of the last queued text has been heard, or by audioReset
// while speaking. They alternate, starting with AudioStart. An empty text (or one starting
// with NUL) is ignored and posts nothing.
//
// Attributes clamp what is set: speed in words a minute 80..450, pitch 0..99, volume 0..0xFFFF
// (its high byte spans 0..255) mapped linearly onto espeak-ng's 0..200, where 100 is normal.
// Changes, like the texts, take effect in turn: a text queued earlier keeps the old values.
class EspeakEngine final : public TtsEngine {
public:
    static constexpr std::uint32_t kMinSpeed = 80;
    static constexpr std::uint32_t kMaxSpeed = 450;
    static constexpr std::uint16_t kMaxPitch = 99;
    static constexpr std::uint32_t kMaxVolume = 0xFFFF;

    // espeak-ng's data and voice list, loaded once per process; no audio is touched. Empty when
    // espeak-ng or its voices are not installed.
    static const std::vector<EspeakVoice>& installedVoices();
    // espeak-ng's output set-up, done once per process; returns its sample rate (0: failed).
    // espeak-ng's audio library opens and closes a stream at the sound server there, although the
    // program never plays through it: a server that hangs holds the call as long as it hangs (so
    // call it away from the UI thread), and the server's sink can stay unsettled for a while (so
    // call it before the program's own stream is connected). No engine speaks before it returns.
    static int prepareOutput();

    // With a device the engine speaks at once (prepareOutput is called here); with nullptr it
    // waits for attach(). `device` must outlive the engine.
    EspeakEngine(Host& host, AudioDevice* device);
    ~EspeakEngine() override;
    EspeakEngine(const EspeakEngine&) = delete;
    EspeakEngine& operator=(const EspeakEngine&) = delete;

    // Speech goes to `device` from now on, in the voice and with the attributes set so far. Call it
    // once prepareOutput() has returned; nothing happens when unavailable or attached already.
    void attach(AudioDevice& device);
    bool attached() const { return stream_ != nullptr; }

    bool available() const override { return available_; }
    std::vector<std::string> voices() const override;
    std::vector<std::string> voiceTitles() const override;
    void select(std::size_t index) override;
    void registerSink(TtsNotifySink* sink) override;

    void setLanguage(const std::string& tag) override { language_ = tag; }
    void textData(const std::string& cp1250) override;
    void audioReset() override;
    void inject(const std::string& tag) override;

    bool speedGet(std::uint32_t& value) override;
    bool speedSet(std::uint32_t value) override;
    bool pitchGet(std::uint16_t& value) override;
    bool pitchSet(std::uint16_t value) override;
    bool volumeGet(std::uint32_t& value) override;
    bool volumeSet(std::uint32_t value) override;

private:
    // Shared with posted notices, so that a notice arriving after the engine is gone finds no sink.
    struct SinkSlot {
        TtsNotifySink* sink = nullptr;
    };
    enum class Notice { Start, Stop };

    static int synthCallback(short* samples, int count, espeak_EVENT* events);
    // Stops espeak-ng's work on the queued texts, if there is any.
    void cancelSynthesis();
    void postLocked(Notice notice);
    // A text has been played to its end (or could not be queued).
    void textFinished();
    bool applyAttributes();
    // Loads the voice for the texts that follow: the chosen one when it speaks their language,
    // else espeak-ng's voice for that language. Waits for the synthesis of what is queued first.
    void loadVoiceFor(const std::string& language);

    Host& host_;
    std::shared_ptr<SinkSlot> slot_ = std::make_shared<SinkSlot>();
    bool attached_ = false;  // this engine owns espeak-ng's callback
    bool available_ = false;
    std::vector<EspeakVoice> voices_;
    std::unique_ptr<PcmStream> stream_;
    std::unique_ptr<LeadingSilence> leading_;  // espeak-ng's thread, and audioReset once it is stopped
    std::size_t selected_ = 0;                 // the voice that speaks (once attached, the one loaded in espeak-ng)
    std::string language_;                     // of the texts that follow; "" for the chosen voice's
    std::string loadedLanguage_;               // the voice loaded for it; "": the chosen voice
    std::atomic<bool> cancelling_{false};
    std::atomic<int> synthesizing_{0};  // texts handed to espeak-ng and not yet synthesised to their end

    std::mutex mutex_;  // guards the two below and orders the notices
    int outstanding_ = 0;
    bool speaking_ = false;

    std::uint32_t speed_ = 175;
    std::uint16_t pitch_ = 50;
    std::uint32_t volume_ = kMaxVolume / 2 + 1;

    static std::atomic<EspeakEngine*> instance_;
};

}  // namespace tarvika
