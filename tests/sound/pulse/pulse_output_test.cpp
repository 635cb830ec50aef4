/*
 * Checks sound output through PulseAudio in two kinds of run, chosen by the PULSE_SERVER variable.
 * When it names the missing server, opening PulseOutput has to throw and openAudioOutput() has to
 * yield another device quickly; otherwise the fixture plays tones on a real server and listens at
 * the monitor of the default sink. Both sides ask noServerWanted(), so each skips itself in the
 * other's run.
 */
#include "sound/pulse/pulse_output.h"

#include "host/sim_host.h"
#include "monitor_recorder.h"
#include "sound/output/audio_output.h"
#include "sound/output/openal_sound_port.h"
#include "sound/wave_list.h"
#include "soundbank/default_bank.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace tarvika {
namespace {

using namespace std::chrono_literals;

bool noServerWanted()
{
    // getenv returns null for an unset variable, so the pointer is tested before a std::string is
    // built from it.
    const char* server = std::getenv("PULSE_SERVER");
    return server && std::string(server).find("no-such-server") != std::string::npos;
}

// Run with PULSE_SERVER naming a socket that does not exist and OpenAL's null output.
TEST(PulseOutputFallback, WithoutAServerTheProgramPlaysThroughOpenAlsOwnOutput)
{
    if (!noServerWanted()) GTEST_SKIP() << "needs PULSE_SERVER pointing nowhere";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(PulseOutput::open(), std::runtime_error);
    auto device = openAudioOutput();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "no wait for a server that is not there";
    EXPECT_EQ(device->output(), nullptr);
    EXPECT_FALSE(device->isLoopback());

    // The sounds play silently and end.
    OpenAlSoundPort port(*device);
    WaveList waves;
    waves.load(defaultSoundBank(), &port);
    SimHost host;
    waves.find("snd13").play(false, host);
    waves.find("snd13").stop();
    waves.clear();
}

// On the sound server of the test session (the test script starts one with a null sink).
class PulseOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, but TearDown() still runs, then with a
        // wave list that was never loaded.
        if (noServerWanted()) GTEST_SKIP() << "no sound server in this run";
        try {
            device = PulseOutput::open({}, 200ms);
        } catch (const std::runtime_error& e) {
            GTEST_SKIP() << "no sound server: " << e.what();
        }
        monitor = std::make_unique<bench::MonitorRecorder>("@DEFAULT_MONITOR@");
        port = std::make_unique<OpenAlSoundPort>(*device);
        waves.load(defaultSoundBank(), port.get());
    }
    void TearDown() override { waves.clear(); }

    template <typename Found>
    static bool eventually(Found found)
    {
        // At most 300 waits of 10 ms, about 3 seconds; the condition is evaluated once more after
        // the loop, so a change during the last wait still counts.
        for (int i = 0; i < 300 && !found(); ++i) std::this_thread::sleep_for(10ms);
        return found();
    }

    std::unique_ptr<AudioDevice> device;
    std::unique_ptr<bench::MonitorRecorder> monitor;
    std::unique_ptr<OpenAlSoundPort> port;
    WaveList waves;
    SimHost host;
};

TEST_F(PulseOutputTest, ToneIsHeardAtTheSinkAndStopsThere)
{
    EXPECT_NE(device->output(), nullptr);
    EXPECT_FALSE(device->isLoopback());
    WaveListItem& tone = waves.find("snd13");
    tone.setLooped(true);
    tone.setFrequency(440 * 64);
    // Taken before play(), so sound recorded earlier cannot satisfy the check.
    const double start = bench::MonitorRecorder::nowMs();
    tone.play(false, host);
    EXPECT_TRUE(eventually([&] { return monitor->firstLoudAfter(start) >= 0; })) << "the tone never reached the sink";
    std::this_thread::sleep_for(50ms);
    tone.stop();
    const double stopped = bench::MonitorRecorder::nowMs();
    std::this_thread::sleep_for(300ms);
    // With a stop at 1000 ms the clock reads about 1300 here and quietFrom is 1100: the sink gets
    // some 100 ms to play out what was buffered, and after that a negative result means nothing
    // loud was recorded.
    const double quietFrom = bench::MonitorRecorder::nowMs() - 200;
    EXPECT_GE(monitor->lastLoudAfter(start), stopped - 100) << "the tone stopped too early";
    EXPECT_LT(monitor->lastLoudAfter(quietFrom), 0) << "the tone goes on after its stop";
}

TEST_F(PulseOutputTest, RestsWhenIdleAndPlaysAgainAfterwards)
{
    EXPECT_TRUE(eventually([&] { return device->paused(); })) << "an idle output pauses";
    const double start = bench::MonitorRecorder::nowMs();
    WaveListItem& tone = waves.find("snd13");
    tone.setLooped(true);
    tone.setFrequency(440 * 64);
    tone.play(false, host);
    // No waiting here: the device has to have left its pause by the time play() returns.
    EXPECT_FALSE(device->paused());
    EXPECT_TRUE(eventually([&] { return monitor->firstLoudAfter(start) >= 0; })) << "nothing heard after the rest";
    tone.stop();
    // A cut while sounding neither hangs nor stops the output for good.
    device->cut();
    EXPECT_TRUE(eventually([&] { return device->paused(); }));
}

}  // namespace
}  // namespace tarvika
