/*
 * Asks the accessibility bus over D-Bus whether a screen reader is enabled, passes the answer to
 * the ScreenReader model and then runs the callbacks that waited for it. The query and the change
 * signal may report in either order, and both end in answered(). Callbacks run from the event
 * loop, or directly inside start() or whenKnown().
 */
#include "host/qt_screen_reader_watch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace tarvika {

namespace {

const char* const kService = "org.a11y.Bus";
const char* const kPath = "/org/a11y/bus";
const char* const kStatus = "org.a11y.Status";
const char* const kProperties = "org.freedesktop.DBus.Properties";
const char* const kEnabled = "ScreenReaderEnabled";
// The bus launcher answers in milliseconds; a session without one must not keep the start waiting.
constexpr int kAnswerTimeoutMs = 1000;

}  // namespace

ScreenReaderWatch::ScreenReaderWatch(ScreenReader& reader, QObject* parent) : QObject(parent), reader_(reader) {}

void ScreenReaderWatch::start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        reader_.desktopSilent();
        answered();
        return;
    }
    // Subscribed before the query is sent, so that a change between the two is not missed.
    bus.connect(kService, kPath, kProperties, "PropertiesChanged", this,
                SLOT(propertiesChanged(QString, QVariantMap, QStringList)));

    QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, kProperties, "Get");
    get << QString(kStatus) << QString(kEnabled);
    auto* call = new QDBusPendingCallWatcher(bus.asyncCall(get, kAnswerTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        finished->deleteLater();
        // A change that came first is newer than this answer.
        if (changeSeen_) return;
        // A timeout counts as an error too. The running flag then keeps its initial false, and the
        // waiting callbacks still run.
        if (reply.isError()) reader_.desktopSilent();
        else reader_.desktopReports(reply.value().variant().toBool());
        answered();
    });
}

void ScreenReaderWatch::propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
{
    // The signal also reports properties of other interfaces on the same object.
    if (interface != kStatus) return;
    const auto enabled = changed.find(kEnabled);
    if (enabled == changed.end()) return;
    // From now on a late answer to the query is dropped.
    changeSeen_ = true;
    reader_.desktopReports(enabled->toBool());
    answered();
}

void ScreenReaderWatch::whenKnown(std::function<void()> fn)
{
    if (reader_.known()) {
        fn();
        return;
    }
    waiting_.push_back(std::move(fn));
}

void ScreenReaderWatch::answered()
{
    std::vector<std::function<void()>> ready;
    // Emptied before the calls, so a later change does not run the same callbacks again, and a
    // callback may itself use whenKnown() without disturbing the loop.
    ready.swap(waiting_);
    for (auto& fn : ready) fn();
}

}  // namespace tarvika
