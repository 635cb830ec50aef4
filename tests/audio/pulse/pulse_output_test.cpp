#include "audio/pulse/pulse_output.h"

#include "host/sim_host.h"
#include "monitor_recorder.h"
#include "sim_tone_timer.h"
#include "sound/device_sounds.h"
#include "audio/audio_output.h"
#include "sound/output/mix_sound_port.h"
#include "sound/wave_list.h"
#include "soundbank/default_bank.h"
#include "test_host.h"

#include <pulse/pulseaudio.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace tarvika {
namespace {

using namespace std::chrono_literals;

bool noServerWanted()
{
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
    EXPECT_EQ(dynamic_cast<PulseOutput*>(device->output()), nullptr);
    EXPECT_FALSE(device->isLoopback());

    // The sounds play silently and end.
    MixSoundPort port(*device);
    WaveList waves;
    waves.load(defaultSoundBank(), &port);
    SimHost host;
    waves.find("snd13").play(false, host);
    waves.find("snd13").stop();
    waves.clear();
}

constexpr int kCapSysNice = 23;

bool hasCapability(int bit)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("CapEff:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> bit) & 1;
    return false;
}

// On the sound server of the test session (the test script starts one with a null sink).
class PulseOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (noServerWanted()) GTEST_SKIP() << "no sound server in this run";
        try {
            device = PulseOutput::open({}, 200ms);
        } catch (const std::runtime_error& e) {
            GTEST_SKIP() << "no sound server: " << e.what();
        }
        monitor = std::make_unique<bench::MonitorRecorder>("@DEFAULT_MONITOR@");
        port = std::make_unique<MixSoundPort>(*device);
        waves.load(defaultSoundBank(), port.get());
        output = dynamic_cast<PulseOutput*>(device->output());
        ASSERT_NE(output, nullptr);
    }
    void TearDown() override { waves.clear(); }

    template <typename Found>
    static bool eventually(Found found)
    {
        for (int i = 0; i < 300 && !found(); ++i) std::this_thread::sleep_for(10ms);
        return found();
    }

    // The clock goes on: a silent sound of 30 ms comes to its end.
    bool clockRuns()
    {
        auto silence = std::make_shared<Wave>();
        silence->samples.assign(static_cast<std::size_t>(framesForMs(30)), 0.0f);
        auto ended = std::make_shared<std::atomic<bool>>(false);
        device->whenEnded(device->play(silence, false, kMixRate, 1.0f), [ended] { *ended = true; });
        return eventually([&] { return ended->load(); });
    }

    std::unique_ptr<AudioDevice> device;
    std::unique_ptr<bench::MonitorRecorder> monitor;
    std::unique_ptr<MixSoundPort> port;
    PulseOutput* output = nullptr;
    WaveList waves;
    SimHost host;
};

TEST_F(PulseOutputTest, ToneIsHeardAtTheSinkAndStopsThere)
{
    EXPECT_FALSE(device->isLoopback());
    WaveListItem& tone = waves.find("snd13");
    tone.setLooped(true);
    tone.setFrequency(440 * 64);
    const double start = bench::MonitorRecorder::nowMs();
    tone.play(false, host);
    EXPECT_TRUE(eventually([&] { return monitor->firstLoudAfter(start) >= 0; })) << "the tone never reached the sink";
    std::this_thread::sleep_for(50ms);
    tone.stop();
    const double stopped = bench::MonitorRecorder::nowMs();
    std::this_thread::sleep_for(300ms);
    const double quietFrom = bench::MonitorRecorder::nowMs() - 200;
    EXPECT_GE(monitor->lastLoudAfter(start), stopped - 100) << "the tone stopped too early";
    EXPECT_LT(monitor->lastLoudAfter(quietFrom), 0) << "the tone goes on after its stop";
}

// A busy machine must not keep the stream from being fed: where the system lets this process take
// the real-time round (as root, or with RLIMIT_RTPRIO), the feeding thread runs in it.
TEST_F(PulseOutputTest, TheFeedingThreadTakesTheRealTimeRoundWhereAllowed)
{
    const pid_t thread = output->renderThread();
    ASSERT_NE(thread, 0);
    std::ifstream comm("/proc/self/task/" + std::to_string(thread) + "/comm");
    std::string name;
    std::getline(comm, name);
    EXPECT_EQ(name, "tarvika-pulse");
    rlimit rtprio{};
    getrlimit(RLIMIT_RTPRIO, &rtprio);
    const bool allowed = hasCapability(kCapSysNice) || rtprio.rlim_cur >= PulseOutput::kRealtimePriority;
    EXPECT_EQ(output->realtime(), allowed);
}

TEST_F(PulseOutputTest, RestsWhenIdleAndPlaysAgainAfterwards)
{
    EXPECT_TRUE(eventually([&] { return device->paused(); })) << "an idle output pauses";
    const double start = bench::MonitorRecorder::nowMs();
    WaveListItem& tone = waves.find("snd13");
    tone.setLooped(true);
    tone.setFrequency(440 * 64);
    tone.play(false, host);
    EXPECT_FALSE(device->paused());
    EXPECT_TRUE(eventually([&] { return monitor->firstLoudAfter(start) >= 0; })) << "nothing heard after the rest";
    tone.stop();
    EXPECT_TRUE(eventually([&] { return device->paused(); }));
}

// Rests, wakes, changes and remixes in the orders a game makes them: the clock goes on after each.
TEST_F(PulseOutputTest, MixGoesOnThroughRestsChangesAndWakes)
{
    const auto remixNow = [&] { output->remixFrom(output->changeableFrom() - 100); };
    const auto wake = [&] { output->changeableFrom(); };
    const auto rest = [&] { output->pause(); };
    const auto resume = [&] { output->resume(); };
    const std::vector<std::vector<std::function<void()>>> orders = {
        {rest, resume},
        {rest, remixNow, wake, resume},
        {remixNow, rest, resume, remixNow},
        {wake, remixNow, remixNow, wake},
        {rest, rest, resume, wake, rest, resume},
    };
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < orders.size(); ++i) {
            for (const auto& step : orders[i]) step();
            EXPECT_TRUE(clockRuns()) << "the clock stopped after order " << i << " in round " << round;
        }
    // The same, with no pause between the steps' effects: many calls while requests are answered.
    for (int i = 0; i < 200; ++i) {
        remixNow();
        if (i % 7 == 0) rest();
        wake();
    }
    EXPECT_TRUE(clockRuns()) << "the clock stopped after many calls";
}

// The program's tone player on the session's sound server: what the sink plays, frame for frame.
class SinkTimingTest : public PulseOutputTest {
protected:
    // A null sink that has rendered ahead while nobody played plays a new stream only once real
    // time catches up: the measuring starts once a first click is heard.
    void SetUp() override
    {
        PulseOutputTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const double start = bench::MonitorRecorder::nowMs();
        sounds.playclick(9);
        ASSERT_TRUE(eventually([&] { return monitor->firstLoudAfter(start) >= 0; })) << "the sink plays nothing";
        std::this_thread::sleep_for(100ms);
    }

    static Frame first(const std::vector<std::int16_t>& left, Frame from = 0)
    {
        for (Frame i = from; i < std::ssize(left); ++i)
            if (std::abs(left[i]) > bench::MonitorRecorder::kLoud) return i;
        return -1;
    }
    static Frame last(const std::vector<std::int16_t>& left)
    {
        for (Frame i = std::ssize(left) - 1; i >= 0; --i)
            if (std::abs(left[i]) > bench::MonitorRecorder::kLoud) return i;
        return -1;
    }

    test::TestHost program;
    SimHost unusedHost;
    test::SimToneTimer unusedTimer{unusedHost};
    SoundState state;
    DeviceSounds sounds{state, waves, unusedTimer, program};
};

TEST_F(SinkTimingTest, ToneLastsItsTimeAtTheSink)
{
    for (int ms : {20, 50}) {
        const double start = bench::MonitorRecorder::nowMs();
        sounds.basicsound({1000}, ms, 1);
        std::this_thread::sleep_for(200ms);
        const auto left = monitor->framesAfter(start - 20);
        ASSERT_GE(first(left), 0) << ms << " ms: nothing heard";
        EXPECT_NEAR(double(last(left) - first(left) + 1), double(framesForMs(ms)), framesForMs(1)) << ms << " ms";
    }
}

TEST_F(SinkTimingTest, ClicksPlayedWithWaitKeepTheirPaceAtTheSink)
{
    const double start = bench::MonitorRecorder::nowMs();
    for (int i = 0; i < 8; ++i) sounds.playclick(9);
    std::this_thread::sleep_for(200ms);
    const auto left = monitor->framesAfter(start - 20);
    std::vector<Frame> onsets;
    for (Frame at = first(left); at >= 0; at = first(left, at + framesForMs(30))) onsets.push_back(at);
    ASSERT_EQ(onsets.size(), 8u);
    std::vector<Frame> gaps;
    for (std::size_t i = 1; i < onsets.size(); ++i) gaps.push_back(onsets[i] - onsets[i - 1]);
    std::string seen;
    for (Frame gap : gaps) seen += " " + std::to_string(gap);
    SCOPED_TRACE("gaps in frames:" + seen);
    std::sort(gaps.begin(), gaps.end());
    // A click follows on where the last one ended unless this process got no processor for a few
    // milliseconds then: the typical gap is exact, none is far off.
    EXPECT_NEAR(double(gaps[gaps.size() / 2]), double(framesForMs(70)), framesForMs(1) / 2) << "median of the gaps";
    EXPECT_GE(gaps.front(), framesForMs(60));
    EXPECT_LE(gaps.back(), framesForMs(80));
}

// A stream the server no longer plays is given fresh audio, then a new stream: the mix goes on.
TEST_F(PulseOutputTest, AStalledStreamIsSetGoingAgain)
{
    WaveListItem& tone = waves.find("snd13");
    tone.setLooped(true);
    tone.setFrequency(440 * 64);
    tone.play(false, host);
    ASSERT_TRUE(clockRuns());
    output->stallForTest();
    std::this_thread::sleep_for(4 * PulseOutput::kStallAfter);
    EXPECT_TRUE(eventually([&] { return output->recoveries() > 0; })) << "the stall goes unnoticed";
    EXPECT_TRUE(clockRuns()) << "the clock stays stopped";
    const double start = bench::MonitorRecorder::nowMs();
    EXPECT_TRUE(eventually([&] { return monitor->firstLoudAfter(start) >= 0; })) << "nothing heard after the stall";
    tone.stop();
}

// The sink input of this process, as the server lists it.
std::vector<int> ourSinkInputs()
{
    std::vector<int> found;
    FILE* list = popen("pactl list sink-inputs 2>/dev/null", "r");
    if (!list) return found;
    char line[512];
    int index = -1;
    const std::string pid = "application.process.id = \"" + std::to_string(getpid()) + "\"";
    while (std::fgets(line, sizeof line, list)) {
        const std::string text = line;
        if (text.rfind("Sink Input #", 0) == 0) index = std::atoi(text.c_str() + 12);
        if (text.find(pid) != std::string::npos && index >= 0) found.push_back(index);
    }
    pclose(list);
    return found;
}

// Asks the server to drop a stream, as it does when the stream's sink goes away.
void killSinkInput(int index)
{
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "test killer");
    pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
    pa_operation* kill = nullptr;
    for (int i = 0; i < 2000; ++i) {
        const pa_context_state_t state = pa_context_get_state(context);
        if (!PA_CONTEXT_IS_GOOD(state)) break;
        if (state == PA_CONTEXT_READY && !kill)
            kill = pa_context_kill_sink_input(context, static_cast<std::uint32_t>(index), nullptr, nullptr);
        if (kill && pa_operation_get_state(kill) != PA_OPERATION_RUNNING) break;
        pa_mainloop_iterate(loop, 1, nullptr);
    }
    if (kill) pa_operation_unref(kill);
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
}

// A stream the server drops (as when it restarts or the stream is killed) is noticed and replaced.
TEST_F(PulseOutputTest, ALostStreamIsReplacedByANewOne)
{
    WaveListItem& tone = waves.find("snd13");
    tone.setLooped(true);
    tone.setFrequency(440 * 64);
    tone.play(false, host);
    ASSERT_TRUE(clockRuns());
    const std::vector<int> inputs = ourSinkInputs();
    if (inputs.empty()) GTEST_SKIP() << "pactl cannot list this process's stream";
    for (int index : inputs) killSinkInput(index);
    EXPECT_TRUE(eventually([&] { return output->recoveries() > 0; })) << "the lost stream goes unnoticed";
    EXPECT_TRUE(clockRuns()) << "the clock stays stopped";
    const double start = bench::MonitorRecorder::nowMs();
    EXPECT_TRUE(eventually([&] { return monitor->firstLoudAfter(start) >= 0; })) << "nothing heard after the loss";
    tone.stop();
}

}  // namespace
}  // namespace tarvika
