#include "audio/pulse/thread_priority.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tarvika {

pid_t currentThreadId()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

bool makeThreadRealtime(pid_t thread, int priority)
{
    const sched_param param{priority};
    return ::sched_setscheduler(thread, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
}

bool isThreadRealtime(pid_t thread)
{
    const int policy = ::sched_getscheduler(thread);
    return policy >= 0 && ((policy & ~SCHED_RESET_ON_FORK) == SCHED_FIFO || (policy & ~SCHED_RESET_ON_FORK) == SCHED_RR);
}

}  // namespace tarvika
