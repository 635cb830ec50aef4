#include "audio/pulse/notice_timer.h"

#include "audio/pulse/pulse_connection.h"
#include "audio/pulse/server_clock.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>

namespace tarvika {

static_assert(PA_USEC_INVALID == ~std::uint64_t{0});

NoticeTimer::NoticeTimer(AudioDevice& device, const AudioDevice::Output& output, PulseConnection& connection,
                         const ServerClock& clock)
    : device_(device), output_(output), connection_(connection), clock_(clock)
{
}

void NoticeTimer::runDueLocked()
{
    const Frame playing = output_.playingAt();
    if (playing >= 0) device_.runNotices(playing + kLead);
}

void NoticeTimer::armLocked()
{
    armAtLocked(device_.nextNotice());
}

void NoticeTimer::armAtLocked(Frame next)
{
    pa_context* context = connection_.context();
    if (!context) return;
    std::uint64_t dueUs = kUnarmed;
    if (next < kForever) {
        const std::optional<ServerClock::Reading> reading = clock_.reading();
        const std::uint64_t now = pa_rtclock_now();
        if (!reading || output_.paused()) {
            dueUs = now + kUnknownClockRetryUs;
        } else {
            const Frame ahead = next - kLead - reading->frame;
            dueUs = reading->atUs + static_cast<std::uint64_t>(std::max<Frame>(ahead, 0)) * 1'000'000 / kMixRate;
            dueUs = std::max<std::uint64_t>(dueUs, now);
        }
    }
    const auto close = [](std::uint64_t a, std::uint64_t b) { return (a > b ? a - b : b - a) <= kToleranceUs; };
    if (dueUs == armedUs_ || (dueUs != kUnarmed && armedUs_ != kUnarmed && close(dueUs, armedUs_))) return;
    armedUs_ = dueUs;
    if (!timer_) {
        if (dueUs == kUnarmed) return;
        timer_ = pa_context_rttime_new(
            context, dueUs,
            [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
                auto* timer = static_cast<NoticeTimer*>(self);
                timer->armedUs_ = kUnarmed;
                timer->runDueLocked();
                timer->armLocked();
            },
            this);
        return;
    }
    pa_context_rttime_restart(context, timer_, dueUs);
}

void NoticeTimer::dropLocked()
{
    if (timer_) pa_threaded_mainloop_get_api(connection_.loop())->time_free(timer_);
    timer_ = nullptr;
    armedUs_ = kUnarmed;
}

}  // namespace tarvika
