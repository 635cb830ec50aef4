#include "audio/mix/audio_device.h"

#include <algorithm>

namespace tarvika {

namespace {

// A frame is still ahead when the output has this much left before taking it: enough for the
// change to reach the server first.
constexpr Frame kAheadMargin = kMixRate / 2000;
// What a device keeps of the past, for mixing again what an output may still rewrite.
constexpr Frame kKeptFrames = kMixRate;

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::openLoopback()
{
    return std::unique_ptr<AudioDevice>(new AudioDevice(std::chrono::milliseconds(0)));
}

std::unique_ptr<AudioDevice> AudioDevice::openWithOutput(const OutputFactory& makeOutput,
                                                         std::chrono::milliseconds idlePause)
{
    std::unique_ptr<AudioDevice> device(new AudioDevice(idlePause));
    device->output_ = makeOutput(*device);
    return device;
}

AudioDevice::~AudioDevice()
{
    // The output renders on a thread of its own: it stops before the mix goes.
    output_.reset();
}

// ---- Placing changes ----

bool AudioDevice::stillAhead(Frame frame) const
{
    if (!output_) return frame >= rendered_.load();
    const Frame playing = output_->playingAt();
    return playing >= 0 && frame >= playing + kAheadMargin;
}

Frame AudioDevice::changeableFrom()
{
    return output_ ? output_->changeableFrom() : rendered_.load();
}

Frame AudioDevice::placeNow()
{
    const Frame chain = chain_.load();
    if (chain >= 0 && stillAhead(chain)) return chain;
    // Asked, the output may yet find the end not taken: what follows still goes right after it.
    return std::max(chain, changeableFrom());
}

void AudioDevice::changed(Frame from)
{
    if (output_) output_->remixFrom(from);
}

// ---- Sounds ----

AudioDevice::SoundId AudioDevice::play(std::shared_ptr<const Wave> wave, bool looped, double rate, float gain)
{
    const Frame at = placeNow();
    SoundId id;
    {
        std::lock_guard lock(mixMutex_);
        id = mixer_.start(at, std::move(wave), looped, rate, gain);
        lastPlaced_ = at;
        playedSinceToneEnd_ = true;
    }
    changed(at);
    return id;
}

bool AudioDevice::maySound(SoundId id) const
{
    Frame end;
    {
        std::lock_guard lock(mixMutex_);
        const MixedSound* sound = mixer_.sound(id);
        if (!sound) return false;
        end = sound->end();
    }
    return end >= kForever || stillAhead(end);
}

template <typename Change>
void AudioDevice::changeSound(SoundId id, Change change)
{
    // A sound heard to its end needs no change.
    if (!maySound(id)) return;
    const Frame at = placeNow();
    {
        std::lock_guard lock(mixMutex_);
        MixedSound* sound = mixer_.sound(id);
        if (!sound || sound->end() <= at) return;
        change(*sound, at);
    }
    changed(at);
}

void AudioDevice::stop(SoundId id)
{
    changeSound(id, [](MixedSound& sound, Frame at) { sound.stopFrom(at); });
}

void AudioDevice::setRate(SoundId id, double rate)
{
    changeSound(id, [rate](MixedSound& sound, Frame at) { sound.setRate(at, rate); });
}

void AudioDevice::setGain(SoundId id, float gain)
{
    changeSound(id, [gain](MixedSound& sound, Frame at) { sound.setGain(at, gain); });
}

bool AudioDevice::sounding(SoundId id) const
{
    Frame end;
    {
        std::lock_guard lock(mixMutex_);
        const MixedSound* sound = mixer_.sound(id);
        if (!sound) return false;
        end = sound->end();
    }
    if (end >= kForever) return true;
    if (!output_) return end > rendered_.load();
    const Frame playing = output_->playingAt();
    return playing < 0 ? !output_->paused() : end > playing;
}

AudioDevice::NoticeId AudioDevice::whenEnded(SoundId id, std::function<void()> ended)
{
    return addNotice({0, kForever, id, false, std::move(ended)});
}

AudioDevice::NoticeId AudioDevice::endLoopedAfter(std::int64_t ms, std::function<void()> ended)
{
    if (ms <= 0) return 0;
    Frame base = -1;
    {
        std::lock_guard lock(mixMutex_);
        if (playedSinceToneEnd_) base = lastPlaced_;
        playedSinceToneEnd_ = false;
    }
    if (base < 0) base = placeNow();
    const Frame end = base + framesForMs(ms);
    {
        std::lock_guard lock(mixMutex_);
        for (SoundId id : mixer_.loopedSoundingAt(base)) mixer_.sound(id)->endAt(end);
    }
    changed(end - MixedSound::kFadeFrames);
    return addNotice({0, end, 0, false, std::move(ended)});
}

// ---- Speech ----

void AudioDevice::pushSpeech(std::span<const std::int16_t> samples, int rate)
{
    if (samples.empty()) return;
    Frame end;
    {
        std::lock_guard lock(mixMutex_);
        end = mixer_.speech().end();
    }
    // Samples that follow speech still to be heard continue it; others start where changes go now.
    const Frame from = end >= 0 && stillAhead(end) ? end : placeNow();
    Frame changedFrom;
    {
        std::lock_guard lock(mixMutex_);
        changedFrom = mixer_.speech().append(from, samples, rate);
    }
    changed(changedFrom);
}

AudioDevice::NoticeId AudioDevice::markSpeech(std::function<void()> reached)
{
    Frame end;
    {
        std::lock_guard lock(mixMutex_);
        end = mixer_.speech().end();
    }
    const Frame at = end >= 0 && stillAhead(end) ? end : placeNow();
    return addNotice({0, at, 0, true, std::move(reached)});
}

void AudioDevice::resetSpeech()
{
    {
        std::lock_guard lock(noticeMutex_);
        std::erase_if(notices_, [](const Notice& n) { return n.speech; });
    }
    Frame end;
    {
        std::lock_guard lock(mixMutex_);
        end = mixer_.speech().end();
    }
    // Speech that has been heard to its end needs no cut.
    if (end < 0 || !stillAhead(end)) return;
    const Frame at = changeableFrom();
    {
        std::lock_guard lock(mixMutex_);
        mixer_.speech().cut(at);
    }
    chain_ = -1;
    changed(at);
}

// ---- Notices ----

AudioDevice::NoticeId AudioDevice::addNotice(Notice notice)
{
    NoticeId id;
    {
        std::lock_guard lock(noticeMutex_);
        id = notice.id = nextNotice_++;
        notices_.push_back(std::move(notice));
    }
    if (output_) output_->noticesChanged();
    return id;
}

void AudioDevice::cancel(NoticeId id)
{
    if (id == 0) return;
    std::lock_guard lock(noticeMutex_);
    std::erase_if(notices_, [&](const Notice& n) { return n.id == id; });
}

Frame AudioDevice::noticeFrameLocked(const Notice& notice) const
{
    if (notice.sound == 0) return notice.at;
    std::lock_guard lock(mixMutex_);
    const MixedSound* sound = mixer_.sound(notice.sound);
    return sound ? sound->end() : 0;
}

Frame AudioDevice::nextNotice() const
{
    std::lock_guard lock(noticeMutex_);
    Frame next = kForever;
    for (const Notice& notice : notices_) next = std::min(next, noticeFrameLocked(notice));
    return next;
}

void AudioDevice::runNotices(Frame frame)
{
    std::lock_guard lock(noticeMutex_);
    for (;;) {
        auto due = notices_.end();
        Frame at = kForever;
        for (auto it = notices_.begin(); it != notices_.end(); ++it) {
            const Frame f = noticeFrameLocked(*it);
            if (f <= frame && f < at) at = f, due = it;
        }
        if (due == notices_.end()) return;
        const std::function<void()> run = std::move(due->run);
        notices_.erase(due);
        // What comes next follows on from here, as long as it comes before this frame is heard.
        Frame chain = chain_.load();
        while (at > chain && !chain_.compare_exchange_weak(chain, at)) {
        }
        if (run) run();
    }
}

// ---- Mixing ----

void AudioDevice::renderAt(Frame from, std::int16_t* stereo, int frames)
{
    std::lock_guard lock(mixMutex_);
    mixer_.render(from, stereo, frames);
}

Frame AudioDevice::quietFrom() const
{
    Frame quiet;
    {
        std::lock_guard lock(mixMutex_);
        quiet = mixer_.quietFrom();
    }
    std::lock_guard lock(noticeMutex_);
    for (const Notice& notice : notices_) quiet = std::max(quiet, noticeFrameLocked(notice));
    return quiet;
}

void AudioDevice::forgetBefore(Frame frame)
{
    std::lock_guard lock(mixMutex_);
    mixer_.forgetBefore(frame);
}

void AudioDevice::render(std::int16_t* stereo, int frames)
{
    const Frame from = rendered_.load();
    renderAt(from, stereo, frames);
    rendered_ = from + frames;
    runNotices(from + frames + kPeriodFrames);
    if (from / kKeptFrames != (from + frames) / kKeptFrames) forgetBefore(from - kKeptFrames);
}

}  // namespace tarvika
