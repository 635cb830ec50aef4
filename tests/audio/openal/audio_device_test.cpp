#include "audio/openal/audio_device.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tarvika {
namespace {

int peak(const std::vector<std::int16_t>& samples)
{
    int p = 0;
    for (std::int16_t s : samples) p = std::max(p, std::abs(int(s)));
    return p;
}

TEST(LoopbackDevice, MixesOnlyWhatIsPlaying)
{
    for (int rate : {48000, 44100, 22050}) {
        auto device = AudioDevice::openLoopback(rate);
        EXPECT_TRUE(device->isLoopback());
        EXPECT_EQ(device->sampleRate(), rate);
        EXPECT_NEAR(device->periodFrames(), rate / AudioDevice::kRefreshHz, 1) << rate;

        std::vector<std::int16_t> out(static_cast<std::size_t>(device->periodFrames()) * 2);
        device->render(out.data(), device->periodFrames());
        EXPECT_LE(peak(out), 1) << "silence when nothing plays";

        std::vector<std::int16_t> square(rate / 10);
        for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 20) % 2 ? 10000 : -10000;
        ALuint buffer = 0, source = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, square.data(), ALsizei(square.size() * 2), rate);
        alGenSources(1, &source);
        alSourcei(source, AL_BUFFER, ALint(buffer));
        alSourcePlay(source);
        device->render(out.data(), device->periodFrames());
        EXPECT_GT(peak(out), 3000);
        alDeleteSources(1, &source);
        alDeleteBuffers(1, &buffer);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
    }
}

}  // namespace
}  // namespace tarvika
