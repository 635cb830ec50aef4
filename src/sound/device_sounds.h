#pragma once

#include "host/host.h"
#include "sound/sound_state.h"
#include "sound/tone_timer.h"
#include "sound/wave_list.h"

#include <vector>

namespace tarvika {

// Tones, the beep and the clicks: everything the program hears besides speech.
class DeviceSounds {
public:
    DeviceSounds(SoundState& state, WaveList& waves, ToneTimer& timer, Host& host);

    // Plays the tones together for `duration` ms in sound `set`, waiting with events flowing. On an
    // output with an audio clock the tones end in the mix and the wait with what is heard; else
    // the tone timer ends both.
    // A set above 9 and a negative duration repeat the previous call's values.
    void basicsound(const std::vector<double>& tones, double duration, double set);
    void playbeep();
    // A switch turned on hears a rising pair of tones, turned off a falling pair.
    void switchTones(bool on);
    void playclick(double number);

    // A key press in the main window: the tone wait ends, and the tones are silenced at once.
    void TimerTimer();
    // A tone is held for its duration right now.
    bool soundwaiting() const { return state_.soundwaiting; }

private:
    void play(const std::string& name);
    void endWait(bool byKey);

    SoundState& state_;
    WaveList& waves_;
    ToneTimer& timer_;
    Host& host_;
    bool endedByKey_ = false;
    // Counts the tone waits, so the end of one that is over ends no later one.
    std::uint64_t toneWait_ = 0;
};

}  // namespace tarvika
