#pragma once

#include "audio/mix/audio_device.h"

#include <cstdint>

struct pa_time_event;

namespace tarvika {

class PulseConnection;
class ServerClock;

// Runs the device's notices a little before the server takes their frames: at each answered
// request, and from a timer event on libpulse's thread for a notice due before the next request.
//
// Threads: every call runs with the mainloop's lock held; the timer goes off on libpulse's thread.
class NoticeTimer {
public:
    NoticeTimer(AudioDevice& device, const AudioDevice::Output& output, PulseConnection& connection,
                const ServerClock& clock);

    // Runs the notices whose frames the server is about to take.
    void runDueLocked();
    // Sets the timer for the device's next notice.
    void armLocked();
    // Sets the timer for a notice at `next` (kForever: none).
    void armAtLocked(Frame next);
    // The stream went: the timer goes with it.
    void dropLocked();

    // Notices run this long before their frame is taken: time for the program to place what
    // follows there before the server takes it.
    static constexpr Frame kLead = kMixRate * 5 / 1000;
    // While the server's clock is not known, the timer looks again after this.
    static constexpr std::uint64_t kUnknownClockRetryUs = 5000;
    // A new time closer than this to the one set is not set: every change to the timer from
    // another thread wakes libpulse's thread.
    static constexpr std::uint64_t kToleranceUs = 200;

private:
    static constexpr std::uint64_t kUnarmed = ~std::uint64_t{0};

    AudioDevice& device_;
    const AudioDevice::Output& output_;
    PulseConnection& connection_;
    const ServerClock& clock_;
    pa_time_event* timer_ = nullptr;
    std::uint64_t armedUs_ = kUnarmed;  // when the timer goes off
};

}  // namespace tarvika
