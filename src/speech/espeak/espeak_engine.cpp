#include "speech/espeak/espeak_engine.h"

#include "host/host.h"
#include "messages/user_error.h"
#include "audio/mix/pcm_stream.h"
#include "speech/espeak/control_tag.h"
#include "text/cp1250.h"

#include <espeak-ng/espeak_ng.h>

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string_view>

namespace tarvika {

namespace {

// What the engine refuses, as the user is told.

constexpr int kCallbackMs = 100;
constexpr std::uint32_t kEspeakMaxVolume = 200;

// espeak-ng queues requests in a bounded list; when it is full, wait until synthesis catches up
// (it runs far faster than real time) and try once more.
template <typename Request>
espeak_ERROR withRoom(Request request)
{
    espeak_ERROR result = request();
    if (result == EE_BUFFER_FULL) {
        espeak_Synchronize();
        result = request();
    }
    return result;
}

bool setParameter(espeak_PARAMETER parameter, int value)
{
    return withRoom([&] { return espeak_SetParameter(parameter, value, 0); }) == EE_OK;
}

int toEspeakVolume(std::uint32_t volume)
{
    return static_cast<int>((volume * kEspeakMaxVolume + EspeakEngine::kMaxVolume / 2) / EspeakEngine::kMaxVolume);
}

std::uint32_t fromEspeakVolume(int volume)
{
    const auto clamped = static_cast<std::uint32_t>(std::clamp(volume, 0, static_cast<int>(kEspeakMaxVolume)));
    return (clamped * EspeakEngine::kMaxVolume + kEspeakMaxVolume / 2) / kEspeakMaxVolume;
}

// What loading espeak-ng found: its voices and its default attributes.
struct Library {
    std::vector<EspeakVoice> voices;
    int speed = 175, pitch = 50, volume = 100;
};

// espeak-ng is initialised once per process and never terminated: version 1.51 hangs in
// espeak_Cancel or espeak_Terminate once it has been terminated and initialised again. This is the
// part of espeak_Initialize that reads the data; prepareOutput does the rest.
const Library& library()
{
    static const Library loaded = [] {
        Library found;
        espeak_ng_InitializePath(nullptr);
        espeak_ng_ERROR_CONTEXT context = nullptr;
        const espeak_ng_STATUS status = espeak_ng_Initialize(&context);
        espeak_ng_ClearErrorContext(&context);
        if (status != ENS_OK) return found;
        found.voices = selectableVoices(espeak_ListVoices(nullptr));
        found.speed = espeak_GetParameter(espeakRATE, 0);
        found.pitch = espeak_GetParameter(espeakPITCH, 0);
        found.volume = espeak_GetParameter(espeakVOLUME, 0);
        return found;
    }();
    return loaded;
}

}  // namespace

std::atomic<EspeakEngine*> EspeakEngine::instance_{nullptr};

const std::vector<EspeakVoice>& EspeakEngine::installedVoices()
{
    return library().voices;
}

int EspeakEngine::prepareOutput()
{
    static const int rate = [] {
        if (installedVoices().empty()) return 0;
        // Synthesis on espeak-ng's own thread, the samples handed to the callback.
        if (espeak_ng_InitializeOutput(static_cast<espeak_ng_OUTPUT_MODE>(0), kCallbackMs, nullptr) != ENS_OK)
            return 0;
        return espeak_ng_GetSampleRate();
    }();
    return rate;
}

EspeakEngine::EspeakEngine(Host& host, AudioDevice* device) : host_(host)
{
    EspeakEngine* none = nullptr;
    if (!instance_.compare_exchange_strong(none, this)) return;
    attached_ = true;
    const Library& found = library();
    if (found.voices.empty()) return;
    voices_ = found.voices;
    // Start from espeak-ng's defaults, whatever an earlier engine left set.
    speed_ = static_cast<std::uint32_t>(std::clamp<int>(found.speed, kMinSpeed, kMaxSpeed));
    pitch_ = static_cast<std::uint16_t>(std::clamp<int>(found.pitch, 0, kMaxPitch));
    volume_ = fromEspeakVolume(found.volume);
    available_ = true;
    if (device) attach(*device);
}

void EspeakEngine::attach(AudioDevice& device)
{
    if (!available_ || stream_) return;
    const int rate = prepareOutput();
    if (rate <= 0) return;
    espeak_SetSynthCallback(&EspeakEngine::synthCallback);
    if (espeak_SetVoiceByName(voices_[selected_].name.c_str()) != EE_OK) return;
    leading_ = std::make_unique<LeadingSilence>(rate);
    stream_ = std::make_unique<PcmStream>(device, rate, [this](std::uint64_t) { textFinished(); });
    // The attributes go to espeak-ng only once it can speak.
    if (!applyAttributes()) stream_.reset();
}

EspeakEngine::~EspeakEngine()
{
    slot_->sink = nullptr;
    if (!attached_) return;
    if (stream_) cancelSynthesis();
    instance_ = nullptr;
    stream_.reset();
}

std::vector<std::string> EspeakEngine::voices() const
{
    std::vector<std::string> names;
    names.reserve(voices_.size());
    for (const EspeakVoice& voice : voices_) names.push_back(utf8ToCp1250(voice.name));
    return names;
}

std::vector<std::string> EspeakEngine::voiceTitles() const
{
    std::vector<std::string> titles;
    titles.reserve(voices_.size());
    for (const EspeakVoice& voice : voices_) titles.push_back(voice.name);
    return titles;
}

void EspeakEngine::select(std::size_t index)
{
    if (!available_) throw UserError({MessageId::EngineNotAvailable, {}});
    if (index >= voices_.size()) throw UserError({MessageId::NoSuchEngineVoice, {}});
    // The voice that speaks already: loading it and its dictionary again would only take time.
    if (index == selected_ && loadedLanguage_.empty()) return;
    if (!stream_) {
        selected_ = index;
        loadedLanguage_.clear();
        return;
    }
    // The voice is switched at once, not in turn with the queued texts: let synthesis finish first.
    espeak_Synchronize();
    if (espeak_SetVoiceByName(voices_[index].name.c_str()) != EE_OK)
        throw UserError({MessageId::CannotSelectEngineVoice, {utf8ToCp1250(voices_[index].name)}});
    selected_ = index;
    loadedLanguage_.clear();
    applyAttributes();
}

void EspeakEngine::loadVoiceFor(const std::string& language)
{
    const std::string& own = voices_[selected_].language;
    const bool chosenSpeaksIt =
        language.empty() || own == language || (own.starts_with(language) && own[language.size()] == '-');
    const std::string wanted = chosenSpeaksIt ? std::string() : language;
    if (wanted == loadedLanguage_) return;
    // Like select: espeak-ng switches voices at once, so what is queued is synthesised first.
    espeak_Synchronize();
    bool loaded = false;
    if (!wanted.empty()) {
        espeak_VOICE properties{};
        properties.languages = wanted.c_str();
        loaded = espeak_SetVoiceByProperties(&properties) == EE_OK;
    }
    // No voice for the language: the chosen one reads it as well as it can.
    if (!loaded && espeak_SetVoiceByName(voices_[selected_].name.c_str()) != EE_OK)
        throw UserError({MessageId::CannotSelectEngineVoice, {utf8ToCp1250(voices_[selected_].name)}});
    loadedLanguage_ = wanted;
    // The new voice brings its own speed and pitch: the user's are set again.
    applyAttributes();
}

void EspeakEngine::registerSink(TtsNotifySink* sink)
{
    slot_->sink = sink;
}

void EspeakEngine::textData(const std::string& cp1250)
{
    if (!stream_) return;
    std::string_view text(cp1250);
    text = text.substr(0, text.find('\0'));
    if (text.empty()) return;
    const std::string utf8 = cp1250ToUtf8(text);
    loadVoiceFor(language_);
    {
        std::lock_guard lock(mutex_);
        ++outstanding_;
        if (!speaking_) postLocked(Notice::Start);
    }
    ++synthesizing_;
    const espeak_ERROR result = withRoom([&] {
        return espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    });
    if (result != EE_OK) {
        --synthesizing_;
        textFinished();
        throw UserError({MessageId::EngineRefusedText, {std::to_string(result)}});
    }
}

void EspeakEngine::audioReset()
{
    if (!stream_) return;
    // Silence first: the callback drops what espeak-ng still delivers, the stream fades out at
    // once, and only then does the cancel wait for espeak-ng's thread.
    cancelling_ = true;
    stream_->reset();
    cancelSynthesis();
    leading_->nextUtterance();
    std::lock_guard lock(mutex_);
    outstanding_ = 0;
    if (speaking_) postLocked(Notice::Stop);
}

void EspeakEngine::cancelSynthesis()
{
    if (synthesizing_ == 0) {
        cancelling_ = false;
        return;
    }
    // espeak_Cancel waits for the synthesis thread; the callback's refusal makes that quick.
    cancelling_ = true;
    espeak_Cancel();
    synthesizing_ = 0;
    cancelling_ = false;
    // The cancel also dropped attribute changes still queued behind the texts.
    applyAttributes();
}

void EspeakEngine::inject(const std::string& tag)
{
    if (!available_) return;
    for (const ControlTag& t : parseControlTags(tag)) {
        bool applied = false;
        switch (t.kind) {
        case ControlTag::Kind::Speed:
            applied = speedSet(t.value);
            break;
        case ControlTag::Kind::Pitch:
            applied = pitchSet(static_cast<std::uint16_t>(std::min<std::uint32_t>(t.value, 0xFFFF)));
            break;
        case ControlTag::Kind::Volume:
            applied = volumeSet(t.value);
            break;
        }
        if (!applied) throw UserError({MessageId::EngineRefusedTag, {tag}});
    }
}

bool EspeakEngine::speedGet(std::uint32_t& value)
{
    value = speed_;
    return available_;
}

bool EspeakEngine::speedSet(std::uint32_t value)
{
    if (!available_) return false;
    speed_ = std::clamp(value, kMinSpeed, kMaxSpeed);
    return !stream_ || setParameter(espeakRATE, static_cast<int>(speed_));
}

bool EspeakEngine::pitchGet(std::uint16_t& value)
{
    value = pitch_;
    return available_;
}

bool EspeakEngine::pitchSet(std::uint16_t value)
{
    if (!available_) return false;
    pitch_ = std::min(value, kMaxPitch);
    return !stream_ || setParameter(espeakPITCH, pitch_);
}

bool EspeakEngine::volumeGet(std::uint32_t& value)
{
    value = volume_;
    return available_;
}

bool EspeakEngine::volumeSet(std::uint32_t value)
{
    if (!available_) return false;
    volume_ = std::min(value, kMaxVolume);
    return !stream_ || setParameter(espeakVOLUME, toEspeakVolume(volume_));
}

bool EspeakEngine::applyAttributes()
{
    const bool speed = speedSet(speed_);
    const bool pitch = pitchSet(pitch_);
    return volumeSet(volume_) && speed && pitch;
}

int EspeakEngine::synthCallback(short* samples, int count, espeak_EVENT* events)
{
    EspeakEngine* self = instance_.load();
    if (!self || self->cancelling_) return 1;
    if (samples && count > 0) {
        // An utterance goes to the mix without the silence espeak-ng starts it with.
        const auto played = self->leading_->pass(std::span<const std::int16_t>(samples, static_cast<std::size_t>(count)));
        if (!played.empty()) self->stream_->push(played);
    }
    for (; events && events->type != espeakEVENT_LIST_TERMINATED; ++events)
        if (events->type == espeakEVENT_MSG_TERMINATED) {
            // An utterance that was all silence still ends here.
            self->stream_->mark(0);
            self->leading_->nextUtterance();
            --self->synthesizing_;
        }
    return 0;
}

void EspeakEngine::textFinished()
{
    std::lock_guard lock(mutex_);
    if (outstanding_ > 0 && --outstanding_ == 0 && speaking_) postLocked(Notice::Stop);
}

void EspeakEngine::postLocked(Notice notice)
{
    speaking_ = notice == Notice::Start;
    host_.post([slot = slot_, notice] {
        if (!slot->sink) return;
        if (notice == Notice::Start)
            slot->sink->AudioStart();
        else
            slot->sink->AudioStop();
    });
}

}  // namespace tarvika
