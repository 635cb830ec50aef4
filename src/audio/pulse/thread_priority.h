#pragma once

#include <sys/types.h>

namespace tarvika {

// The kernel's id of the calling thread.
pid_t currentThreadId();

// Puts a thread of this process in the real-time round (SCHED_FIFO, not inherited by children),
// so ordinary work on a busy machine cannot keep it from feeding the sound server in time.
// Returns false when the system does not allow it (no CAP_SYS_NICE and no RLIMIT_RTPRIO).
bool makeThreadRealtime(pid_t thread, int priority);

// The thread's scheduling class is real-time.
bool isThreadRealtime(pid_t thread);

}  // namespace tarvika
