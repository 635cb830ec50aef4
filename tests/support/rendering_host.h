#pragma once

#include "audio/mix/audio_device.h"
#include "host/host.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace tarvika::test {

// A host whose time is the audio a loopback device has rendered: every wait renders the next
// period, runs the notices due and the functions posted meanwhile. A program on it runs as on a
// real output, frame for frame, at no pace of the wall clock.
class RenderingHost final : public Host {
public:
    explicit RenderingHost(AudioDevice& device) : device_(device) {}

    void processEvents() override
    {
        for (;;) {
            std::function<void()> fn;
            {
                std::lock_guard lock(mutex_);
                if (posted_.empty()) return;
                fn = std::move(posted_.front());
                posted_.pop_front();
            }
            fn();
        }
    }
    void waitForEvents() override { waitForEventsFor(kMaxWaitMs); }
    void waitForEventsFor(int ms) override
    {
        const Frame until = device_.rendered() + framesForMs(ms);
        processEvents();
        while (!hasPosted() && device_.rendered() < until) renderPeriod();
        processEvents();
    }
    void waitForNonInputEventsFor(int ms) override { waitForEventsFor(ms); }
    void post(std::function<void()> fn) override
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(fn));
    }
    void sleepMs(int ms) override
    {
        const Frame until = device_.rendered() + framesForMs(ms);
        while (device_.rendered() < until) renderPeriod();
    }

    LocalTime localTime() override { return {}; }
    std::int64_t monotonicMs() override { return device_.rendered() * 1000 / kMixRate; }
    std::uint32_t performanceCounter() override { return 0; }
    char decimalSeparator() override { return '.'; }
    void showError(const std::string&) override {}
    void showMessage(const std::string&) override {}

    // Run `fn` once the rendered audio reaches `frame`, as a key pressed then would.
    void at(Frame frame, std::function<void()> fn) { timed_.push_back({frame, std::move(fn)}); }

    // The left channel of everything rendered, one value per frame.
    const std::vector<std::int16_t>& left() const { return left_; }

private:
    static constexpr int kMaxWaitMs = 10000;
    static constexpr int kMaxRenderedMs = 600000;

    bool hasPosted()
    {
        std::lock_guard lock(mutex_);
        return !posted_.empty();
    }

    void renderPeriod()
    {
        // A wait that never ends would render forever.
        if (device_.rendered() > framesForMs(kMaxRenderedMs)) throw std::logic_error("rendering host: endless wait");
        std::vector<std::int16_t> stereo(static_cast<std::size_t>(device_.periodFrames()) * 2);
        device_.render(stereo.data(), device_.periodFrames());
        for (std::size_t i = 0; i < stereo.size(); i += 2) left_.push_back(stereo[i]);
        for (auto it = timed_.begin(); it != timed_.end();) {
            if (it->first <= device_.rendered()) {
                post(std::move(it->second));
                it = timed_.erase(it);
            } else {
                ++it;
            }
        }
    }

    AudioDevice& device_;
    std::mutex mutex_;
    std::deque<std::function<void()>> posted_;
    std::vector<std::pair<Frame, std::function<void()>>> timed_;
    std::vector<std::int16_t> left_;
};

}  // namespace tarvika::test
