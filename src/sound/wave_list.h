#pragma once

#include "host/host.h"
#include "sound/bank/wave_item.h"
#include "sound/sound_port.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvika {

// A named wave of the sound bank with its playing copies.
class WaveListItem {
public:
    WaveListItem(WaveItem item, std::unique_ptr<PreparedWave> prepared);

    const std::string& name() const { return item_.name; }
    const WaveItem& item() const { return item_; }
    // The audio output opened after the item was loaded: it plays from now on.
    void attach(std::unique_ptr<PreparedWave> prepared);
    bool looped() const { return item_.looped; }
    // Changing the looped flag stops every copy.
    void setLooped(bool looped);
    void setFrequency(std::uint32_t samplesPerSecond);
    void setVolume(std::int32_t hundredthsOfDb);
    // Looped: restart and repeat until stopped. Not looped: one more copy plays once; with `wait`
    // the call returns when that copy has been heard to its end. The wait sleeps in the event loop
    // without taking keys; a voice that cannot say when it ends is asked every 10 ms.
    void play(bool wait, Host& host);
    void stop();

private:
    SoundVoice* freeCopy();

    WaveItem item_;
    std::unique_ptr<PreparedWave> prepared_;
    std::vector<std::unique_ptr<SoundVoice>> copies_;  // oldest first
    std::uint32_t frequency_ = 0;
    std::int32_t volume_ = 0;
};

// The sound bank: items found by name regardless of case.
class WaveList {
public:
    // Replaces the items with the given ones, each prepared on `port` (null: silent until attach).
    void load(std::vector<WaveItem> items, SoundPort* port);
    // The audio output has opened since the items were loaded without one: every item is prepared
    // on `port` in place (so an item in use stays valid) and plays from now on. Throws, leaving the
    // items silent, when a wave cannot be played.
    void attach(SoundPort& port);
    // Throws std::runtime_error("Wave '<name>' not found").
    WaveListItem& find(const std::string& name);
    // False when the audio output was never opened: plays then do nothing.
    bool prepared() const { return prepared_; }
    // The stops just made are heard at once (see SoundPort::silenceNow).
    void silenceNow();
    // See SoundPort::endTonesAfter; false without a port.
    bool endTonesAfter(std::int64_t ms, std::function<void()> ended);
    void cancelTonesEnd();
    void clear();

private:
    std::vector<std::unique_ptr<WaveListItem>> items_;
    SoundPort* port_ = nullptr;
    bool prepared_ = false;
};

}  // namespace tarvika
