#include "audio/openal/openal_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace tarvika {
namespace {

using namespace std::chrono_literals;

std::string drivers()
{
    return std::getenv("ALSOFT_DRIVERS") ? std::getenv("ALSOFT_DRIVERS") : "";
}

std::shared_ptr<const Wave> tenthOfASecond()
{
    auto wave = std::make_shared<Wave>();
    wave->samples.assign(4800, 0.2f);
    return wave;
}

template <typename Done>
bool eventually(Done done)
{
    for (int i = 0; i < 400 && !done(); ++i) std::this_thread::sleep_for(5ms);
    return done();
}

// Run with ALSOFT_DRIVERS naming OpenAL Soft's null output, or a driver that does not exist.
TEST(DefaultDevice, PlaysThroughTheConfiguredOutputOrSaysWhyNot)
{
    if (drivers() == "null") {
        auto device = OpenAlOutput::open();
        EXPECT_FALSE(device->isLoopback());
        std::atomic<bool> ended = false;
        const auto id = device->play(tenthOfASecond(), false, 48000, 1.0f);
        device->whenEnded(id, [&] { ended = true; });
        EXPECT_TRUE(eventually([&] { return ended.load(); })) << "the sound never ended";
    } else {
        try {
            OpenAlOutput::open();
            FAIL() << "opened a device through " << drivers();
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("OpenAL cannot be initialized"), std::string::npos);
        }
    }
}

TEST(DefaultDevice, RestsWhenIdleAndWakesForSound)
{
    if (drivers() != "null") GTEST_SKIP() << "needs OpenAL's null output";
    auto device = OpenAlOutput::open(50ms);
    EXPECT_TRUE(eventually([&] { return device->paused(); })) << "an idle device rests";
    const auto id = device->play(tenthOfASecond(), true, 48000, 1.0f);
    EXPECT_FALSE(device->paused()) << "a sound wakes it at once";
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(device->paused()) << "a looped sound keeps it awake";
    device->stop(id);
    EXPECT_TRUE(eventually([&] { return device->paused(); }));
}

}  // namespace
}  // namespace tarvika
