#include "sim_tone_timer.h"
#include "sound/device_sounds.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvika {
namespace {

// Records what is asked of the audio output; a sound that plays once lasts 50 ms.
struct Log {
    std::vector<std::string> events;
};

class RecordingVoice final : public SoundVoice {
public:
    RecordingVoice(std::string name, Log& log, SimHost& host) : name_(std::move(name)), log_(log), host_(host) {}
    void play(bool looped) override
    {
        log_.events.push_back("play " + name_ + (looped ? " looped" : "") + " f=" + std::to_string(frequency_) +
                              " v=" + std::to_string(volume_));
        endsAt_ = looped ? INT64_MAX : host_.now() + 50;
    }
    void stop() override
    {
        if (playing()) log_.events.push_back("stop " + name_);
        endsAt_ = 0;
    }
    bool playing() const override { return host_.now() < endsAt_; }
    void setFrequency(std::uint32_t f) override { frequency_ = f; }
    void setVolume(std::int32_t v) override { volume_ = v; }
    void setPan(std::int32_t) override {}

private:
    std::string name_;
    Log& log_;
    SimHost& host_;
    std::uint32_t frequency_ = 0;
    std::int32_t volume_ = 0;
    std::int64_t endsAt_ = 0;
};

class RecordingPort final : public SoundPort {
public:
    RecordingPort(Log& log, SimHost& host) : log_(log), host_(host) {}
    std::unique_ptr<PreparedWave> prepare(const std::vector<std::uint8_t>& wave) override
    {
        struct Prepared final : PreparedWave {
            std::string name;
            Log* log;
            SimHost* host;
            int copies = 0;
            std::unique_ptr<SoundVoice> newVoice() override
            {
                return std::make_unique<RecordingVoice>(name + "#" + std::to_string(++copies), *log, *host);
            }
        };
        auto prepared = std::make_unique<Prepared>();
        prepared->name = std::string(wave.begin(), wave.end());
        prepared->log = &log_;
        prepared->host = &host_;
        return prepared;
    }
    void silenceNow() override { log_.events.push_back("silence now"); }

private:
    Log& log_;
    SimHost& host_;
};

// The "wave" of each item is its name, so the log shows which item plays.
std::vector<WaveItem> bank()
{
    std::vector<WaveItem> items;
    for (const char* name : {"snd11", "snd21", "snd31", "snd41", "snd13", "snd15", "snd25", "snd10", "snd19"})
        items.push_back({name, true, 0, {name, name + std::char_traits<char>::length(name)}});
    items.push_back({"Beep", false, 2, {'b', 'e', 'e', 'p'}});
    items.push_back({"click13", false, 0, {'c', '1', '3'}});
    return items;
}

struct DeviceSoundsFixture : ::testing::Test {
    DeviceSoundsFixture() { waves.load(bank(), &port); }

    SimHost host;
    Log log;
    RecordingPort port{log, host};
    WaveList waves;
    test::SimToneTimer timer{host};
    SoundState state;
    DeviceSounds sounds{state, waves, timer, host};
};

TEST_F(DeviceSoundsFixture, ChordSoundsTogetherForTheDurationAtSixtyFourSamplesPerHertz)
{
    state.sndvolume = -600;
    sounds.basicsound({440.9, 0, 1000}, 15, 1);
    EXPECT_EQ(host.now(), 15);
    EXPECT_FALSE(state.soundwaiting);
    EXPECT_EQ(log.events, (std::vector<std::string>{
                              "play snd11#1 looped f=28160 v=-600",
                              "play snd21#1 looped f=128 v=-600",
                              "play snd31#1 looped f=64000 v=-600",
                              "stop snd11#1",
                              "stop snd21#1",
                              "stop snd31#1",
                          }));
}

TEST_F(DeviceSoundsFixture, SetAboveNineAndNegativeDurationRepeatThePreviousCall)
{
    sounds.basicsound({100}, -5, 12);  // right after start-up: set 1, 1 ms
    EXPECT_EQ(host.now(), 1);
    EXPECT_EQ(log.events[0].substr(0, 10), "play snd11");
    sounds.basicsound({100}, 200.7, 5.9);
    EXPECT_EQ(state.lastsoundset, 5);
    EXPECT_EQ(state.lastduration, 200);
    log.events.clear();
    const std::int64_t before = host.now();
    sounds.basicsound({300, 450}, -1, 10);
    EXPECT_EQ(host.now() - before, 200);
    EXPECT_EQ(log.events[0].substr(0, 10), "play snd15");
    EXPECT_EQ(log.events[1].substr(0, 10), "play snd25");
}

TEST_F(DeviceSoundsFixture, ZeroDurationWaitsForAKey)
{
    host.schedule(5000, [this] { sounds.TimerTimer(); });  // the key press
    sounds.basicsound({440}, 0.9, 1);
    EXPECT_EQ(timer.lastInterval, 0);
    EXPECT_EQ(host.now(), 5000);
    EXPECT_FALSE(timer.enabled);
    // Stopped by the key: heard at once, not after the output's queue (the timer's end is not).
    EXPECT_EQ(log.events.back(), "silence now");
}

TEST_F(DeviceSoundsFixture, SwitchedOffPlaysNothingAndKeepsTheRememberedValues)
{
    state.tarvikasounds = false;
    sounds.basicsound({440}, 10000, 3);
    sounds.playbeep();
    sounds.playclick(13);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(host.now(), 0);
    EXPECT_EQ(state.lastsoundset, 1);
    EXPECT_EQ(state.lastduration, 1);
}

TEST_F(DeviceSoundsFixture, EmptyToneListStillWaits)
{
    sounds.basicsound({}, 30, 1);
    EXPECT_EQ(host.now(), 30);
    EXPECT_TRUE(log.events.empty());
}

TEST_F(DeviceSoundsFixture, MissingToneItemRaisesAndLeavesTheWaitFlagSet)
{
    try {
        sounds.basicsound({100, 200}, 10, 3);
        ADD_FAILURE() << "snd23 does not exist";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Wave 'snd23' not found");
    }
    EXPECT_TRUE(state.soundwaiting);
    EXPECT_FALSE(timer.enabled);
}

TEST_F(DeviceSoundsFixture, BeepAndClickPlayToTheirEndWithoutEvents)
{
    bool eventRan = false;
    host.post([&] { eventRan = true; });
    state.sndvolume = -100;
    sounds.playbeep();
    EXPECT_EQ(host.now(), 50);
    sounds.playclick(13.7);
    EXPECT_EQ(host.now(), 100);
    EXPECT_FALSE(eventRan) << "the waiting play handles no events";
    EXPECT_EQ(log.events, (std::vector<std::string>{"play beep#1 f=0 v=-100", "play c13#1 f=0 v=-100"}));
    EXPECT_THROW(sounds.playclick(99), std::runtime_error);
}

TEST(WaveList, CopiesOfAnItemUpToItsMaximumRestartTheOldest)
{
    SimHost host;
    Log log;
    RecordingPort port(log, host);
    WaveList waves;
    waves.load(bank(), &port);
    WaveListItem& beep = waves.find("BEEP");
    beep.play(false, host);
    beep.play(false, host);
    beep.play(false, host);  // the limit is 2: the oldest copy starts again
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"play beep#1 f=0 v=0", "play beep#2 f=0 v=0", "stop beep#1",
                                        "play beep#1 f=0 v=0"}));
    host.sleepMs(60);
    log.events.clear();
    beep.play(false, host);
    EXPECT_EQ(log.events, std::vector<std::string>{"play beep#2 f=0 v=0"}) << "a finished copy is reused";
    EXPECT_THROW(waves.find("nothing"), std::runtime_error);
}

TEST(WaveList, WithoutAudioOutputTheToneWaitRemainsAndClicksReturn)
{
    SimHost host;
    WaveList waves;
    waves.load(bank(), nullptr);
    test::SimToneTimer timer(host);
    SoundState state;
    DeviceSounds sounds(state, waves, timer, host);
    sounds.basicsound({440}, 40, 1);
    EXPECT_EQ(host.now(), 40);
    sounds.playbeep();
    sounds.playclick(5);
    EXPECT_EQ(host.now(), 40);
}

// The audio output opens late (a sound server that answered only now), in the middle of a tone:
// that tone ends on its time without being heard, and every sound after it plays, with the
// volume set before.
TEST(WaveList, AnOutputThatOpensLateBindsTheLoadedItemsInPlace)
{
    SimHost host;
    Log log;
    RecordingPort port(log, host);
    WaveList waves;
    waves.load(bank(), nullptr);
    WaveListItem& beep = waves.find("beep");
    beep.setVolume(-300);
    test::SimToneTimer timer(host);
    SoundState state;
    DeviceSounds sounds(state, waves, timer, host);
    host.schedule(10, [&] { waves.attach(port); });
    sounds.basicsound({440}, 40, 1);
    EXPECT_EQ(host.now(), 40);
    EXPECT_TRUE(log.events.empty());
    ASSERT_TRUE(waves.prepared());
    beep.play(false, host);
    sounds.basicsound({440}, 40, 1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"play beep#1 f=0 v=-300", "play snd11#1 looped f=28160 v=0",
                                                    "stop snd11#1"}));
}

// A voice whose output has stopped: it never finishes.
class StuckVoice final : public SoundVoice {
public:
    explicit StuckVoice(std::int64_t lengthMs) : lengthMs_(lengthMs) {}
    void play(bool) override {}
    void stop() override {}
    bool playing() const override { return true; }
    std::int64_t lengthMs() const override { return lengthMs_; }
    void setFrequency(std::uint32_t) override {}
    void setVolume(std::int32_t) override {}
    void setPan(std::int32_t) override {}

private:
    std::int64_t lengthMs_;
};

TEST(WaveList, AWaitForASoundThatNeverEndsReturnsShortlyAfterItsLength)
{
    struct Prepared final : PreparedWave {
        std::unique_ptr<SoundVoice> newVoice() override { return std::make_unique<StuckVoice>(120); }
    };
    SimHost host;
    WaveListItem click(WaveItem{"click", false, 1, {}}, std::make_unique<Prepared>());
    click.play(true, host);
    EXPECT_GE(host.now(), 120) << "the wait lasts the sound's length";
    EXPECT_LE(host.now(), 120 + 250 + 10) << "and a little more at most";
    const std::int64_t before = host.now();
    click.play(false, host);
    EXPECT_EQ(host.now(), before) << "no wait asked, none made";
}

}  // namespace
}  // namespace tarvika
