#pragma once

#include <QDBusConnection>
#include <QString>

#include <sys/types.h>

namespace tarvika {

// The desktop's RealtimeKit, which grants a thread of an ordinary user's program the real-time
// round (or at least a higher priority) that it may not take itself.
class RealtimeKit {
public:
    explicit RealtimeKit(QDBusConnection bus = QDBusConnection::systemBus());

    // Asks for the real-time round at `priority` (lowered to what the kit allows). The kit grants
    // it only to a process whose CPU time in that round is limited, so RLIMIT_RTTIME is set first.
    // Returns false with the reason in `why` when it is refused or no kit answers.
    bool makeRealtime(pid_t thread, int priority, QString* why = nullptr);
    // Asks for a nice level of at most `niceLevel` (raised to what the kit allows).
    bool makeHighPriority(pid_t thread, int niceLevel, QString* why = nullptr);

    // A kit that does not answer at once holds up the start no longer than this.
    static constexpr int kTimeoutMs = 1000;

private:
    QDBusConnection bus_;
};

}  // namespace tarvika
