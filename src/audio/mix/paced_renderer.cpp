#include "audio/mix/paced_renderer.h"

#include "audio/mix/audio_device.h"

#include <pthread.h>

#include <chrono>

namespace tarvika {

PacedRenderer::PacedRenderer(AudioDevice& loopback, Sink sink, int periodFrames)
    : device_(loopback),
      sink_(std::move(sink)),
      period_(periodFrames > 0 ? periodFrames : loopback.periodFrames()),
      thread_([this] { run(); })
{
}

PacedRenderer::~PacedRenderer()
{
    quit_ = true;
    thread_.join();
}

void PacedRenderer::run()
{
    pthread_setname_np(pthread_self(), "tarvika-render");
    using Clock = std::chrono::steady_clock;
    const int period = period_;
    const auto start = Clock::now();
    std::vector<std::int16_t> samples(static_cast<std::size_t>(period) * 2);
    for (std::int64_t n = 0; !quit_; ++n) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(n * period * 1'000'000 / device_.sampleRate()));
        device_.render(samples.data(), period);
        if (sink_) sink_(samples, n * period);
        frames_ = (n + 1) * period;
    }
}

}  // namespace tarvika
