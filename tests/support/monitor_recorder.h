#pragma once

// Records a sink's monitor with libpulse in 1 ms fragments and stamps each frame with the time it
// arrived, so what the sound server played can be set against the moment of a call.

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvika::bench {

class MonitorRecorder {
public:
    static constexpr int kRate = 48000;
    static constexpr int kLoud = 64;  // above the dither of 16-bit silence

    explicit MonitorRecorder(const std::string& source)
    {
        loop_ = pa_threaded_mainloop_new();
        pa_threaded_mainloop_start(loop_);
        pa_threaded_mainloop_lock(loop_);
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "bench monitor");
        pa_context_set_state_callback(context_, [](pa_context*, void* l) {
            pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(l), 0); }, loop_);
        pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
        while (pa_context_get_state(context_) != PA_CONTEXT_READY) {
            if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) fail("no sound server");
            pa_threaded_mainloop_wait(loop_);
        }
        const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 2};
        stream_ = pa_stream_new(context_, "monitor", &format, nullptr);
        pa_stream_set_state_callback(stream_, [](pa_stream*, void* l) {
            pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(l), 0); }, loop_);
        pa_stream_set_read_callback(stream_, &MonitorRecorder::onRead, this);
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.fragsize = kRate / 1000 * 4;
        pa_stream_connect_record(stream_, source.c_str(), &attr, PA_STREAM_ADJUST_LATENCY);
        while (pa_stream_get_state(stream_) != PA_STREAM_READY) {
            if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) fail("no monitor stream");
            pa_threaded_mainloop_wait(loop_);
        }
        pa_threaded_mainloop_unlock(loop_);
    }
    ~MonitorRecorder()
    {
        pa_threaded_mainloop_lock(loop_);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }

    static double nowMs()
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    // The time of the first and last loud frame recorded after `fromMs`, or a negative value.
    double firstLoudAfter(double fromMs)
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < times_.size(); ++i)
            if (times_[i] >= fromMs && std::abs(left_[i]) > kLoud) return times_[i];
        return -1;
    }
    double lastLoudAfter(double fromMs)
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = times_.size(); i-- > 0 && times_[i] >= fromMs;)
            if (std::abs(left_[i]) > kLoud) return times_[i];
        return -1;
    }
    // The recorded frames from `fromMs` on, one sample of the left channel each: at the sink,
    // frames are the audio clock, whatever the times of their arrival.
    std::vector<std::int16_t> framesAfter(double fromMs)
    {
        std::lock_guard lock(mutex_);
        const auto first = std::lower_bound(times_.begin(), times_.end(), fromMs);
        return {left_.begin() + (first - times_.begin()), left_.end()};
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        times_.clear();
        left_.clear();
    }

private:
    [[noreturn]] void fail(const char* what)
    {
        pa_threaded_mainloop_unlock(loop_);
        throw std::runtime_error(what);
    }
    static void onRead(pa_stream* stream, std::size_t, void* self)
    {
        auto* rec = static_cast<MonitorRecorder*>(self);
        const double now = nowMs();
        const void* data = nullptr;
        std::size_t bytes = 0;
        while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0) {
            if (bytes == 0) break;
            const std::size_t frames = bytes / 4;
            std::lock_guard lock(rec->mutex_);
            for (std::size_t i = 0; i < frames; ++i) {
                // The last frame of a fragment arrived now; the ones before it played earlier.
                rec->times_.push_back(now - double(frames - 1 - i) * 1000.0 / kRate);
                rec->left_.push_back(data ? static_cast<const std::int16_t*>(data)[2 * i] : 0);
            }
            pa_stream_drop(stream);
        }
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::mutex mutex_;
    std::vector<double> times_;
    std::vector<std::int16_t> left_;
};

}  // namespace tarvika::bench
