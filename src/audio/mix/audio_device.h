#pragma once

#include "audio/mix/frame.h"
#include "audio/mix/mixer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace tarvika {

// The process's audio: one mix of the device sounds and the speech on one audio clock, and the
// output that plays it. Every change is placed at a frame: where the last sound the program waited
// for ended, when that end has only just been heard (so sounds in a row follow without a gap), or
// else at the first frame the output can still change. Notices tell when a frame has been taken by
// the output, that is, heard.
//
// Threads: the program's side may be called from any thread but the output's own; the output's
// side from the output's thread. A notice runs on the output's thread (or the thread that calls
// render()) and must not call back into the device.
class AudioDevice {
public:
    using SoundId = Mixer::SoundId;
    using NoticeId = std::uint64_t;

    // What plays the mix: it asks for the frames in order and again after a change, and runs the
    // notices when their frames are taken.
    class Output {
    public:
        virtual ~Output() = default;
        // The first frame at which a change made now is still heard; a resting output wakes up.
        virtual Frame changeableFrom() = 0;
        // The frame being taken now, estimated without asking the server; -1 when not known or resting.
        virtual Frame playingAt() const = 0;
        // The mix from `frame` on has changed.
        virtual void remixFrom(Frame frame) = 0;
        // A notice was added.
        virtual void noticesChanged() = 0;
        virtual bool paused() const = 0;
        // Times the output ran out of audio.
        virtual std::uint64_t underflows() const = 0;
    };
    using OutputFactory = std::function<std::unique_ptr<Output>(AudioDevice&)>;

    // A device mixed only when render() is called (tests and benchmarks): what is rendered is heard.
    static std::unique_ptr<AudioDevice> openLoopback();
    // A device played by the output `makeOutput` makes; it rests after `idlePause` of quiet.
    // Throws what `makeOutput` throws.
    static std::unique_ptr<AudioDevice> openWithOutput(const OutputFactory& makeOutput,
                                                       std::chrono::milliseconds idlePause = std::chrono::seconds(3));
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    static constexpr int kPeriodFrames = kMixRate / 200;
    int sampleRate() const { return kMixRate; }
    // What a loopback caller renders at a time.
    int periodFrames() const { return kPeriodFrames; }
    bool isLoopback() const { return !output_; }
    Output* output() const { return output_.get(); }
    std::chrono::milliseconds idlePause() const { return idlePause_; }
    bool paused() const { return output_ && output_->paused(); }

    // ---- The program's side ----

    SoundId play(std::shared_ptr<const Wave> wave, bool looped, double rate, float gain);
    // Fades the sound out now, from wherever its wave stands.
    void stop(SoundId id);
    void setRate(SoundId id, double rate);
    void setGain(SoundId id, float gain);
    // Until the sound's end has been heard.
    bool sounding(SoundId id) const;
    // `ended` runs when the sound's end (as it stands then) is heard.
    NoticeId whenEnded(SoundId id, std::function<void()> ended);
    // The tones' end: every looped sound that sounds where the last play began (or now, when
    // nothing was played since the last call) ends `ms` after that frame, and `ended` runs when
    // that is heard. With `ms` <= 0 they keep sounding and nothing runs (returns 0).
    NoticeId endLoopedAfter(std::int64_t ms, std::function<void()> ended);
    // The notice does not run once this returns.
    void cancel(NoticeId id);

    // Speech samples (mono, `rate` per second), played one after another.
    void pushSpeech(std::span<const std::int16_t> samples, int rate);
    // `reached` runs when every speech sample pushed so far has been heard.
    NoticeId markSpeech(std::function<void()> reached);
    // Speech fades out now; its marks are dropped and none of them runs once this returns.
    void resetSpeech();

    // ---- The output's side ----

    void renderAt(Frame from, std::int16_t* stereo, int frames);
    Frame nextNotice() const;
    // Runs the notices due at or before `frame`.
    void runNotices(Frame frame);
    // From this frame on nothing sounds and nothing is waited for (kForever: something sounds
    // without end).
    Frame quietFrom() const;
    void forgetBefore(Frame frame);

    // ---- A device without an output ----

    // Mixes the next `frames` frames; the notices due within them and the period after run.
    void render(std::int16_t* stereo, int frames);
    Frame rendered() const { return rendered_.load(); }

private:
    struct Notice {
        NoticeId id;
        Frame at;       // when not a sound's end
        SoundId sound;  // 0: none
        bool speech;
        std::function<void()> run;
    };

    explicit AudioDevice(std::chrono::milliseconds idlePause) : idlePause_(idlePause) {}
    Frame placeNow();
    // The sound exists and its end has not been heard yet.
    bool maySound(SoundId id) const;
    // Applies `change(sound, at)` to a sound that may still be heard, at the frame changes go now.
    template <typename Change>
    void changeSound(SoundId id, Change change);
    Frame changeableFrom();
    bool stillAhead(Frame frame) const;
    void changed(Frame from);
    NoticeId addNotice(Notice notice);
    Frame noticeFrameLocked(const Notice& notice) const;

    const std::chrono::milliseconds idlePause_;
    std::unique_ptr<Output> output_;

    mutable std::mutex mixMutex_;  // taken after noticeMutex_
    Mixer mixer_;
    Frame lastPlaced_ = 0;
    bool playedSinceToneEnd_ = false;

    // Held while notices run, so a cancelled one is never running once cancel() returns.
    mutable std::mutex noticeMutex_;
    std::vector<Notice> notices_;
    NoticeId nextNotice_ = 1;

    // The end of the last sound, speech or wait whose end was heard: where the next thing goes.
    std::atomic<Frame> chain_{-1};
    std::atomic<Frame> rendered_{0};
};

}  // namespace tarvika
