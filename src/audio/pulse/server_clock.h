#pragma once

#include "audio/mix/frame.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

struct pa_stream;

namespace tarvika {

class PulseConnection;

// Where the sound server reads in the mix: what it last said (the frame and the pa_rtclock
// microsecond it was asked at), and from that and the time since, the frame it takes now.
//
// Threads: read from any thread. askLocked(), refreshLocked() and startStreamLocked() run with the
// mainloop's lock held; askLocked() waits for the answer, so never on libpulse's own thread. A
// refresh's answer arrives on libpulse's thread.
class ServerClock {
public:
    struct Reading {
        Frame frame;
        std::uint64_t atUs;
    };
    // Runs on libpulse's thread with the lock held, with a refresh's answer that was asked `thenRest`.
    using RestCheck = std::function<void()>;

    // `resting`: the output rests, and the server's answers say nothing of the mix then.
    ServerClock(PulseConnection& connection, std::function<bool()> resting, RestCheck restCheck);

    // A new stream, whose first frame is `base` of the mix; nothing is known of it yet.
    void startStreamLocked(Frame base);
    void set(Frame playing, std::uint64_t atUs);
    std::optional<Reading> reading() const;
    // The frame taken now by the estimate; -1 when not known.
    Frame estimate() const;

    // Asks the server which frame it takes now; empty when it does not say within kAnswerWaitUs.
    std::optional<Frame> askLocked();
    // Asks the server where it reads without waiting for the answer, when the last word is older
    // than kRefreshAfterUs or `thenRest`; with `thenRest`, the answer is handed to the rest check.
    void refreshLocked(bool thenRest);
    // The stream went: an unanswered refresh is forgotten.
    void forgetRefreshLocked() { refreshing_ = false; }

    // A server that does not say where it reads within this is not waited for any longer.
    static constexpr std::uint64_t kAnswerWaitUs = 20'000;
    // How long the server's last word is trusted before it is asked again.
    static constexpr std::uint64_t kRefreshAfterUs = 250'000;

private:
    static void onRefreshed(pa_stream* stream, int success, void* self);
    // The frame of the server's read index in the stream's timing info; empty when it is not sure.
    std::optional<Frame> readFrame(pa_stream* stream) const;

    PulseConnection& connection_;
    const std::function<bool()> resting_;
    const RestCheck restCheck_;
    Frame base_ = 0;  // the frame at the server's index 0 of the present stream

    bool answered_ = false;           // the waited-for answer has come
    bool refreshing_ = false;         // a refresh is asked and not yet answered
    bool restAfterRefresh_ = false;   // its answer goes to the rest check
    std::uint64_t refreshAskedUs_ = 0;

    mutable std::mutex mutex_;
    std::optional<Reading> reading_;
};

}  // namespace tarvika
