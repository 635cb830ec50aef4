#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <thread>
#include <vector>

namespace tarvika {

class AudioDevice;

// Renders a loopback device on a thread of its own at real-time pace, one period at a time,
// sleeping until each period is due, as a sound card would pull it.
class PacedRenderer {
public:
    // Gets every rendered period (interleaved stereo) and the index of its first frame,
    // on the renderer's thread.
    using Sink = std::function<void(std::span<const std::int16_t> period, std::int64_t firstFrame)>;

    // `periodFrames`: what is rendered at a time (the device's period unless said otherwise).
    PacedRenderer(AudioDevice& loopback, Sink sink, int periodFrames = 0);
    ~PacedRenderer();
    PacedRenderer(const PacedRenderer&) = delete;
    PacedRenderer& operator=(const PacedRenderer&) = delete;

    // Frames rendered so far.
    std::int64_t framesRendered() const { return frames_.load(); }

private:
    void run();

    AudioDevice& device_;
    Sink sink_;
    const int period_;
    std::atomic<bool> quit_{false};
    std::atomic<std::int64_t> frames_{0};
    std::thread thread_;
};

}  // namespace tarvika
