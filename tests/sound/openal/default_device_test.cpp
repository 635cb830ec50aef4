#include "sound/openal/audio_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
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

}  // namespace
}  // namespace tarvika
