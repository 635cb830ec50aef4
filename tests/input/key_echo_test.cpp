#include "fake_engines.h"
#include "input/echo/key_echo.h"
#include "sim_tone_timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvika {
namespace {

// What was heard, in order, with the simulated time.
struct Heard {
    std::vector<std::string> events;
};

class RecordingTone final : public SoundVoice {
public:
    RecordingTone(Heard& heard, SimHost& host) : heard_(heard), host_(host) {}
    void play(bool) override
    {
        heard_.events.push_back(std::to_string(host_.now()) + " tone " + std::to_string(frequency_));
        playing_ = true;
    }
    void stop() override
    {
        if (playing_) heard_.events.push_back(std::to_string(host_.now()) + " tone ends");
        playing_ = false;
    }
    bool playing() const override { return playing_; }
    void setFrequency(std::uint32_t f) override { frequency_ = f; }
    void setVolume(std::int32_t) override {}
    void setPan(std::int32_t) override {}

private:
    Heard& heard_;
    SimHost& host_;
    std::uint32_t frequency_ = 0;
    bool playing_ = false;
};

class RecordingPort final : public SoundPort {
public:
    RecordingPort(Heard& heard, SimHost& host) : heard_(heard), host_(host) {}
    std::unique_ptr<PreparedWave> prepare(const std::vector<std::uint8_t>&) override
    {
        struct Prepared final : PreparedWave {
            Heard* heard;
            SimHost* host;
            std::unique_ptr<SoundVoice> newVoice() override { return std::make_unique<RecordingTone>(*heard, *host); }
        };
        auto prepared = std::make_unique<Prepared>();
        prepared->heard = &heard_;
        prepared->host = &host_;
        return prepared;
    }

private:
    Heard& heard_;
    SimHost& host_;
};

// The system voice: takes the name as markup and returns at once.
class RecordingVoice final : public SystemVoice {
public:
    RecordingVoice(Heard& heard, SimHost& host) : heard_(heard), host_(host) {}
    void setListener(SystemVoiceListener*) override {}
    void speak(const std::string& text) override { record("says", text); }
    void speakMarkup(const std::string& text) override { record("says markup", text); }
    void purge() override {}

private:
    void record(const std::string& how, const std::string& text)
    {
        heard_.events.push_back(std::to_string(host_.now()) + " " + how + " " + text);
    }
    Heard& heard_;
    SimHost& host_;
};

struct KeyEchoTest : ::testing::Test {
    KeyEchoTest()
    {
        waves.load({{"snd11", true, 0, {}}}, &port);
        speech.connectSystemVoice(&voice);
        keynames[0] = {'a', "small a"};
        keynames[1] = {'A', "capital a"};
        keynames[2] = {0xC8, "capital c caron"};  // Č in Windows-1250
        keynames[3] = {0, "nul"};
        keynames[4] = {'B', ""};
        speechState.useSystemVoice = true;
        speechState.engineready = true;
    }

    SimHost host;
    Heard heard;
    RecordingPort port{heard, host};
    WaveList waves;
    test::SimToneTimer timer{host};
    SoundState soundState;
    DeviceSounds sounds{soundState, waves, timer, host};
    SpeechState speechState;
    EngineBinding engine{speechState};
    Speech speech{speechState, host, engine};
    RecordingVoice voice{heard, host};
    KeyNameTable keynames;
    KeyEcho echo{speechState, speech, sounds, keynames};
};

TEST_F(KeyEchoTest, CapitalSoundsTheHighToneForTwentyMillisecondsThenItsName)
{
    echo.speakchar("A");
    echo.speakchar("\xC8");
    EXPECT_EQ(heard.events, (std::vector<std::string>{
                                "0 tone 128000", "20 tone ends", "20 says markup capital a",
                                "20 tone 128000", "40 tone ends", "40 says markup capital c caron"}));
}

// A key that comes during the capital tone cuts it (as a window's wait does); the name that would
// follow is out of date, and nothing is echoed until the next key is handled.
TEST_F(KeyEchoTest, AKeyArrivingDuringTheCapitalToneLeavesTheNameUnsaid)
{
    host.schedule(5, [this] {
        echo.keyArrived();
        sounds.TimerTimer();
    });
    echo.speakchar("A");
    echo.speakchar("a");
    echo.nextKey();
    echo.speakchar("a");
    EXPECT_EQ(heard.events, (std::vector<std::string>{"0 tone 128000", "5 tone ends", "5 says markup small a"}));
}

TEST_F(KeyEchoTest, SmallLetterAndTwoCharacterTextsOnlySayTheFirstName)
{
    echo.speakchar("a");
    echo.speakchar("Aa");  // a dead key and the letter it did not combine with
    EXPECT_EQ(heard.events, (std::vector<std::string>{"0 says markup small a", "0 says markup capital a"}));
}

TEST_F(KeyEchoTest, NothingToSayLeavesOnlyTheCapitalTone)
{
    echo.speakchar("B");  // empty name
    echo.speakchar("Z");  // no entry
    echo.speakchar("?");
    echo.speakchar(std::string(1, '\0'));
    echo.speakchar("");
    EXPECT_EQ(heard.events,
              (std::vector<std::string>{"0 tone 128000", "20 tone ends", "20 tone 128000", "40 tone ends"}));
}

TEST_F(KeyEchoTest, WithoutAReadyEngineNothingSoundsAtAll)
{
    speechState.engineready = false;
    echo.speakchar("A");
    echo.speakchar("a");
    EXPECT_TRUE(heard.events.empty());
    EXPECT_EQ(host.now(), 0);
}

TEST_F(KeyEchoTest, EngineSpeaksTheNameToItsEndWhetherOrNotVoiceIsAllowed)
{
    test::FakeEngine fake(host);
    engine.setup(&fake);
    engine.selectvoice();
    speechState.useSystemVoice = false;
    speechState.voiceallowed = false;
    echo.speakchar("A");
    EXPECT_EQ(fake.texts, std::vector<std::string>{"capital a"});
    EXPECT_EQ(host.now(), 20 + 90) << "the tone, then 9 characters at 10 ms each";
    EXPECT_FALSE(speechState.engineSpeaking);
}

}  // namespace
}  // namespace tarvika
