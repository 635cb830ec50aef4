#include "sound/device_sounds.h"

#include "common/basic_integer.h"

#include <cmath>
#include <string>

namespace tarvika {

namespace {

constexpr std::uint32_t kSamplesPerHertz = 64;

std::string toneName(std::size_t channel, std::uint8_t set)
{
    return "snd" + std::to_string(channel) + std::to_string(set);
}

}  // namespace

DeviceSounds::DeviceSounds(SoundState& state, WaveList& waves, ToneTimer& timer, Host& host)
    : state_(state), waves_(waves), timer_(timer), host_(host)
{
    timer_.setOnTick([this] { endWait(false); });
}

void DeviceSounds::basicsound(const std::vector<double>& tones, double duration, double set)
{
    if (!state_.tarvikasounds) return;
    if (set > 9) set = state_.lastsoundset;
    if (!(duration >= 0)) duration = state_.lastduration;
    state_.lastsoundset = static_cast<std::uint8_t>(toBasicInteger(set));
    state_.lastduration = toBasicInteger(duration);
    const std::uint8_t soundSet = state_.lastsoundset;

    state_.soundwaiting = true;
    endedByKey_ = false;
    // Without an audio output the tones are silent but the wait stays.
    const std::size_t count = waves_.prepared() ? tones.size() % 256 : 0;
    for (std::size_t channel = 1; channel <= count; ++channel) {
        std::int32_t hertz = toBasicInteger(tones[channel - 1]);
        if (hertz == 0) hertz = 2;
        WaveListItem& item = waves_.find(toneName(channel, soundSet));
        item.setLooped(true);
        item.setFrequency(static_cast<std::uint32_t>(hertz) * kSamplesPerHertz);
        item.setVolume(state_.sndvolume);
        item.play(false, host_);
    }
    // On the audio clock the tones end in the mix, exactly their time after they began, and the
    // wait ends when that is heard; otherwise the main window's timer ends it.
    const std::uint64_t wait = ++toneWait_;
    const bool clocked = waves_.endTonesAfter(state_.lastduration, [this, wait] {
        host_.post([this, wait] {
            if (wait == toneWait_) endWait(false);
        });
    });
    if (!clocked) timer_.start(state_.lastduration);
    waitWhile(host_, state_.soundwaiting);
    for (std::size_t channel = 1; channel <= count; ++channel) waves_.find(toneName(channel, soundSet)).stop();
    if (endedByKey_ && count > 0) waves_.silenceNow();
}

void DeviceSounds::play(const std::string& name)
{
    if (!state_.tarvikasounds || !waves_.prepared()) return;
    WaveListItem& item = waves_.find(name);
    item.setVolume(state_.sndvolume);
    item.play(true, host_);
}

void DeviceSounds::playbeep()
{
    play("beep");
}

void DeviceSounds::switchTones(bool on)
{
    basicsound({on ? 400.0 : 600.0}, 50, 3);
    basicsound({on ? 600.0 : 400.0}, 50, 3);
}

void DeviceSounds::playclick(double number)
{
    play("click" + std::to_string(toBasicInteger(number)));
}

void DeviceSounds::TimerTimer()
{
    endWait(true);
}

void DeviceSounds::endWait(bool byKey)
{
    endedByKey_ = byKey;
    state_.soundwaiting = false;
    timer_.stop();
    ++toneWait_;
    waves_.cancelTonesEnd();
}

}  // namespace tarvika
