#include "audio/rtkit/realtime_kit.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <mutex>

using namespace tarvika;

namespace {

// A stand-in for the desktop's RealtimeKit on a private bus. It runs on a thread of its own, so
// the blocking calls of the client under test are answered.
class FakeKit : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.RealtimeKit1")
    Q_PROPERTY(int MaxRealtimePriority READ maxRealtimePriority)
    Q_PROPERTY(int MinNiceLevel READ minNiceLevel)
    Q_PROPERTY(qlonglong RTTimeUSecMax READ rtTimeUSecMax)

public:
    int maxRealtimePriority() const { return 3; }
    int minNiceLevel() const { return -5; }
    qlonglong rtTimeUSecMax() const { return 100000; }

    std::atomic<bool> refuse{false};
    std::mutex mutex;
    qulonglong thread = 0;
    qlonglong level = 0;
    rlim_t rttimeAtCall = 0;

public slots:
    void MakeThreadRealtime(qulonglong t, uint priority)
    {
        record(t, priority);
        if (refuse) sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Operation not permitted"));
    }
    void MakeThreadHighPriority(qulonglong t, int niceLevel)
    {
        record(t, niceLevel);
        if (refuse) sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Operation not permitted"));
    }

private:
    void record(qulonglong t, qlonglong value)
    {
        rlimit limit{};
        getrlimit(RLIMIT_RTTIME, &limit);
        std::lock_guard lock(mutex);
        thread = t;
        level = value;
        rttimeAtCall = limit.rlim_max;
    }
};

class RealtimeKitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        bus_ = new QProcess;
        bus_->start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                     QStringLiteral("--address=unix:tmpdir=/tmp")});
        if (!bus_->waitForStarted(5000) || !bus_->waitForReadyRead(5000)) return;
        address_ = QString::fromUtf8(bus_->readLine()).trimmed();
    }
    static void TearDownTestSuite()
    {
        if (!bus_) return;
        bus_->kill();
        bus_->waitForFinished(5000);
        delete bus_;
        bus_ = nullptr;
    }

    void SetUp() override
    {
        if (address_.isEmpty()) GTEST_SKIP() << "dbus-daemon cannot be started";
    }
    void TearDown() override
    {
        if (serviceThread_) {
            serviceThread_->quit();
            serviceThread_->wait();
        }
    }

    // Puts the fake kit on the bus, served from a thread of its own.
    FakeKit& offerKit()
    {
        serviceThread_ = std::make_unique<QThread>();
        kit_ = std::make_unique<FakeKit>();
        kit_->moveToThread(serviceThread_.get());
        serviceThread_->start();
        bool registered = false;
        QMetaObject::invokeMethod(
            kit_.get(),
            [&] {
                QDBusConnection service = QDBusConnection::connectToBus(address_, QStringLiteral("kit"));
                registered = service.registerObject(QStringLiteral("/org/freedesktop/RealtimeKit1"), kit_.get(),
                                                    QDBusConnection::ExportAllSlots |
                                                        QDBusConnection::ExportAllProperties) &&
                             service.registerService(QStringLiteral("org.freedesktop.RealtimeKit1"));
            },
            Qt::BlockingQueuedConnection);
        EXPECT_TRUE(registered);
        return *kit_;
    }

    QDBusConnection client() { return QDBusConnection::connectToBus(address_, QStringLiteral("client")); }

    static inline QProcess* bus_ = nullptr;
    static inline QString address_;
    std::unique_ptr<QThread> serviceThread_;
    std::unique_ptr<FakeKit> kit_;
};

TEST_F(RealtimeKitTest, AsksForTheRealTimeRoundWithinTheKitsLimits)
{
    FakeKit& fake = offerKit();
    RealtimeKit kit(client());
    QString why;
    EXPECT_TRUE(kit.makeRealtime(4242, 5, &why)) << why.toStdString();
    std::lock_guard lock(fake.mutex);
    EXPECT_EQ(fake.thread, 4242u);
    EXPECT_EQ(fake.level, 3);                // lowered to the kit's highest priority
    EXPECT_EQ(fake.rttimeAtCall, 100000u);  // the CPU limit the kit demands, set before asking
}

TEST_F(RealtimeKitTest, AHigherPriorityIsAskedWithinTheKitsLimits)
{
    FakeKit& fake = offerKit();
    RealtimeKit kit(client());
    EXPECT_TRUE(kit.makeHighPriority(77, -11));
    std::lock_guard lock(fake.mutex);
    EXPECT_EQ(fake.thread, 77u);
    EXPECT_EQ(fake.level, -5);
}

TEST_F(RealtimeKitTest, ARefusalOrAMissingKitIsReportedAsSuch)
{
    {
        RealtimeKit kit(client());
        QString why;
        EXPECT_FALSE(kit.makeRealtime(1, 5, &why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_FALSE(kit.makeHighPriority(1, -11));
    }
    FakeKit& fake = offerKit();
    fake.refuse = true;
    RealtimeKit kit(client());
    QString why;
    EXPECT_FALSE(kit.makeRealtime(1, 5, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("not permitted"))) << why.toStdString();
    EXPECT_FALSE(kit.makeHighPriority(1, -11));
    EXPECT_FALSE(RealtimeKit(QDBusConnection(QStringLiteral("nowhere"))).makeRealtime(1, 5));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "realtime_kit_test.moc"
