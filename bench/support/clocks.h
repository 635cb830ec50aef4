#pragma once

#include <chrono>
#include <ctime>

namespace tarvika::bench {

// CPU seconds used so far by the process (or, with CLOCK_THREAD_CPUTIME_ID, the calling thread).
inline double cpuSeconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Seconds on the steady clock.
inline double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace tarvika::bench
