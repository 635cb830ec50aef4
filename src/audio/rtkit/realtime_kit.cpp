#include "audio/rtkit/realtime_kit.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

#include <sys/resource.h>

#include <algorithm>
#include <optional>

namespace tarvika {

namespace {

const QString kService = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString kPath = QStringLiteral("/org/freedesktop/RealtimeKit1");

// Never more than the kit's own default allows, whatever it says.
constexpr qlonglong kRealtimeCpuMicroseconds = 200000;

bool failed(QString* why, const QString& text)
{
    if (why) *why = text;
    return false;
}

}  // namespace

RealtimeKit::RealtimeKit(QDBusConnection bus) : bus_(std::move(bus)) {}

// Plain messages with a short timeout: a proxy object would first introspect the kit, and wait for
// it far longer.
static QDBusMessage callKit(const QDBusConnection& bus, const QString& method, const QList<QVariant>& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, method);
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, RealtimeKit::kTimeoutMs);
}

static std::optional<qlonglong> kitProperty(const QDBusConnection& bus, const QString& name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get.setArguments({kService, name});
    const QDBusMessage reply = bus.call(get, QDBus::Block, RealtimeKit::kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    bool ok = false;
    const qlonglong value = reply.arguments().front().value<QDBusVariant>().variant().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

bool RealtimeKit::makeRealtime(pid_t thread, int priority, QString* why)
{
    if (!bus_.isConnected()) return failed(why, QStringLiteral("no system bus"));
    if (const auto most = kitProperty(bus_, QStringLiteral("MaxRealtimePriority")))
        priority = static_cast<int>(std::min<qlonglong>(priority, *most));
    if (priority < 1) return failed(why, QStringLiteral("the real-time round is not granted"));
    qlonglong cpu = kRealtimeCpuMicroseconds;
    if (const auto cpuMost = kitProperty(bus_, QStringLiteral("RTTimeUSecMax")); cpuMost && *cpuMost > 0)
        cpu = std::min(cpu, *cpuMost);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(cpu);
    if (setrlimit(RLIMIT_RTTIME, &limit) != 0) return failed(why, QStringLiteral("RLIMIT_RTTIME cannot be set"));

    const QDBusMessage reply = callKit(bus_, QStringLiteral("MakeThreadRealtime"),
                                       {QVariant::fromValue(static_cast<qulonglong>(thread)),
                                        QVariant::fromValue(static_cast<uint>(priority))});
    if (reply.type() != QDBusMessage::ReplyMessage) return failed(why, reply.errorMessage());
    return true;
}

bool RealtimeKit::makeHighPriority(pid_t thread, int niceLevel, QString* why)
{
    if (!bus_.isConnected()) return failed(why, QStringLiteral("no system bus"));
    if (const auto least = kitProperty(bus_, QStringLiteral("MinNiceLevel")))
        niceLevel = static_cast<int>(std::max<qlonglong>(niceLevel, *least));
    const QDBusMessage reply = callKit(bus_, QStringLiteral("MakeThreadHighPriority"),
                                       {QVariant::fromValue(static_cast<qulonglong>(thread)),
                                        QVariant::fromValue(static_cast<int>(niceLevel))});
    if (reply.type() != QDBusMessage::ReplyMessage) return failed(why, reply.errorMessage());
    return true;
}

}  // namespace tarvika
