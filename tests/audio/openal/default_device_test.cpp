#include "audio/openal/audio_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <string>

namespace tarvika {
namespace {

// Run with ALSOFT_DRIVERS naming OpenAL Soft's null output, or a driver that does not exist.
TEST(DefaultDevice, OpensTheConfiguredOutputOrSaysWhyNot)
{
    const std::string drivers = std::getenv("ALSOFT_DRIVERS") ? std::getenv("ALSOFT_DRIVERS") : "";
    if (drivers == "null") {
        auto device = AudioDevice::openDefault();
        EXPECT_FALSE(device->isLoopback());
        EXPECT_GT(device->sampleRate(), 0);
        EXPECT_GT(device->periodFrames(), 0);
        std::int16_t out[2];
        EXPECT_THROW(device->render(out, 1), std::logic_error);
    } else {
        try {
            AudioDevice::openDefault();
            FAIL() << "opened a device through " << drivers;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("OpenAL cannot be initialized"), std::string::npos);
        }
    }
}

// The mixer rests when nothing sounds and wakes at once for a hold or a sound of known length.
TEST(DefaultDevice, PausesWhenIdleAndResumesForSound)
{
    const std::string drivers = std::getenv("ALSOFT_DRIVERS") ? std::getenv("ALSOFT_DRIVERS") : "";
    if (drivers != "null") GTEST_SKIP() << "needs OpenAL's null output";
    using namespace std::chrono_literals;
    auto device = AudioDevice::openDefault(50ms);
    const auto waitFor = [&](bool paused) {
        for (int i = 0; i < 200 && device->paused() != paused; ++i) std::this_thread::sleep_for(5ms);
        return device->paused() == paused;
    };
    EXPECT_TRUE(waitFor(true)) << "an idle device pauses";

    device->hold();
    EXPECT_FALSE(device->paused()) << "a hold resumes at once";
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(device->paused()) << "a held device keeps running";
    device->release();
    EXPECT_TRUE(waitFor(true));

    device->keepAwakeFor(300ms);
    EXPECT_FALSE(device->paused());
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(device->paused()) << "still within the sound's length";
    EXPECT_TRUE(waitFor(true));
}

}  // namespace
}  // namespace tarvika
