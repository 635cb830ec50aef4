#include "audio/pulse/pulse_output.h"

#include "host/sim_host.h"
#include "monitor_recorder.h"
#include "sound/output/audio_output.h"
#include "sound/output/openal_sound_port.h"
#include "sound/wave_list.h"
#include "soundbank/default_bank.h"

#include <AL/al.h>
#include <pulse/pulseaudio.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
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
        port = std::make_unique<OpenAlSoundPort>(*device);
        waves.load(defaultSoundBank(), port.get());
    }
    void TearDown() override { waves.clear(); }

    template <typename Found>
    static bool eventually(Found found)
    {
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
    auto& output = dynamic_cast<PulseOutput&>(*device->output());
    const pid_t thread = output.renderThread();
    ASSERT_NE(thread, 0);
    std::ifstream comm("/proc/self/task/" + std::to_string(thread) + "/comm");
    std::string name;
    std::getline(comm, name);
    EXPECT_EQ(name, "tarvika-pulse");
    rlimit rtprio{};
    getrlimit(RLIMIT_RTPRIO, &rtprio);
    const bool allowed = hasCapability(kCapSysNice) || rtprio.rlim_cur >= PulseOutput::kRealtimePriority;
    EXPECT_EQ(output.realtime(), allowed);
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
    // A cut while sounding neither hangs nor stops the output for good.
    device->cut();
    EXPECT_TRUE(eventually([&] { return device->paused(); }));
}

// A source that loops a second of tone: its play position moves while the mix is rendered.
class LoopingSource {
public:
    LoopingSource()
    {
        std::vector<std::int16_t> samples(48000, 0);
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 50) % 2 ? 6000 : -6000;
        alGenBuffers(1, &buffer_);
        alBufferData(buffer_, AL_FORMAT_MONO16, samples.data(), static_cast<ALsizei>(samples.size() * 2), 48000);
        alGenSources(1, &source_);
        alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_));
        alSourcei(source_, AL_LOOPING, AL_TRUE);
        alSourcePlay(source_);
    }
    ~LoopingSource()
    {
        alSourceStop(source_);
        alDeleteSources(1, &source_);
        alDeleteBuffers(1, &buffer_);
    }
    int position() const
    {
        ALint offset = 0;
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
        return offset;
    }

private:
    ALuint buffer_ = 0, source_ = 0;
};

bool moves(const LoopingSource& source)
{
    const int from = source.position();
    for (int i = 0; i < 300; ++i) {
        std::this_thread::sleep_for(10ms);
        if (source.position() != from) return true;
    }
    return false;
}

// Rests, starts, cuts and overwrites in the orders a game makes them: the mix goes on after each.
TEST_F(PulseOutputTest, MixGoesOnThroughRestsCutsAndStarts)
{
    auto* output = dynamic_cast<PulseOutput*>(device->output());
    ASSERT_NE(output, nullptr);
    device->hold();
    LoopingSource source;
    using Step = void (PulseOutput::*)();
    const std::vector<std::vector<Step>> orders = {
        {&PulseOutput::pause, &PulseOutput::resume},
        {&PulseOutput::pause, &PulseOutput::cut, &PulseOutput::soundStarted, &PulseOutput::resume},
        {&PulseOutput::cut, &PulseOutput::pause, &PulseOutput::resume, &PulseOutput::cut},
        {&PulseOutput::soundStarted, &PulseOutput::cut, &PulseOutput::cut, &PulseOutput::soundStarted},
        {&PulseOutput::pause, &PulseOutput::pause, &PulseOutput::resume, &PulseOutput::soundStarted,
         &PulseOutput::pause, &PulseOutput::resume},
    };
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < orders.size(); ++i) {
            for (Step step : orders[i]) (output->*step)();
            EXPECT_TRUE(moves(source)) << "the mix stopped after order " << i << " in round " << round;
        }
    // The same, with no pause between the steps' effects: many calls while requests are answered.
    for (int i = 0; i < 200; ++i) {
        output->cut();
        if (i % 7 == 0) output->pause();
        output->soundStarted();
        if (i % 7 == 0) output->resume();
    }
    EXPECT_TRUE(moves(source)) << "the mix stopped after many calls";
    device->release();
}

// A stream the server no longer plays is given fresh audio, then a new stream: the mix goes on.
TEST_F(PulseOutputTest, AStalledStreamIsSetGoingAgain)
{
    auto* output = dynamic_cast<PulseOutput*>(device->output());
    ASSERT_NE(output, nullptr);
    device->hold();
    LoopingSource source;
    ASSERT_TRUE(moves(source));
    output->stallForTest();
    std::this_thread::sleep_for(4 * PulseOutput::kStallAfter);
    EXPECT_TRUE(eventually([&] { return output->recoveries() > 0; })) << "the stall goes unnoticed";
    EXPECT_TRUE(moves(source)) << "the mix stays stopped";
    const double start = bench::MonitorRecorder::nowMs();
    EXPECT_TRUE(eventually([&] { return monitor->firstLoudAfter(start) >= 0; })) << "nothing heard after the stall";
    device->release();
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
    auto* output = dynamic_cast<PulseOutput*>(device->output());
    ASSERT_NE(output, nullptr);
    device->hold();
    LoopingSource source;
    ASSERT_TRUE(moves(source));
    const std::vector<int> inputs = ourSinkInputs();
    if (inputs.empty()) GTEST_SKIP() << "pactl cannot list this process's stream";
    for (int index : inputs) killSinkInput(index);
    EXPECT_TRUE(eventually([&] { return output->recoveries() > 0; })) << "the lost stream goes unnoticed";
    EXPECT_TRUE(moves(source)) << "the mix stays stopped";
    const double start = bench::MonitorRecorder::nowMs();
    EXPECT_TRUE(eventually([&] { return monitor->firstLoudAfter(start) >= 0; })) << "nothing heard after the loss";
    device->release();
}

}  // namespace
}  // namespace tarvika
