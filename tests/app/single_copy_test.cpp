// Who holds the user's folder when a lock file is already there: a lock whose owner does not
// answer and that has not been renewed for long gives way, and says whose it was.
#include "app/single_copy.h"

#include "temp_folder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvika {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct SingleCopyFixture : ::testing::Test {
    // A lock file as a copy on `host` with process `pid` writes it, last renewed `age` ago.
    void writeLock(const std::string& host, qint64 pid, std::chrono::seconds age)
    {
        std::ofstream(lockPath()) << pid << "\ntarvika\n" << host << "\n";
        fs::last_write_time(lockPath(), fs::file_time_type::clock::now() - age);
    }
    fs::path lockPath() const { return fs::path(SingleCopy::lockPathFor(QString::fromStdString(folder)).toStdString()); }
    std::string lockText() const
    {
        std::ifstream in(lockPath());
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // The process id of a process that has ended.
    static qint64 endedProcess()
    {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }

    int argc = 1;
    char name[8] = "test";
    char* argv[1] = {name};
    QCoreApplication app{argc, argv};
    test::TempFolder temp;
    const std::string folder = fs::canonical(temp.path()).string();
};

TEST_F(SingleCopyFixture, OldLockOfAnotherComputerGivesWayAndNamesIt)
{
    writeLock("elsewhere", 4242, 48h);
    SingleCopy copy(folder);
    EXPECT_EQ(copy.claim(), SingleCopy::Claim::Owner);
    EXPECT_EQ(copy.tookOverFrom(), "elsewhere");
    const std::string text = lockText();
    EXPECT_EQ(text.rfind(std::to_string(::getpid()) + "\n", 0), 0u) << "the lock is not this copy's: " << text;
}

TEST_F(SingleCopyFixture, LockRenewedLatelyKeepsTheFolderFromThisCopy)
{
    // Renewed within the time a running copy renews it, on this computer's clock or a little ahead.
    for (const auto age : {0s, 9min + 0s, -(9min + 0s)}) {
        writeLock("elsewhere", 4242, std::chrono::duration_cast<std::chrono::seconds>(age));
        const std::string before = lockText();
        SingleCopy copy(folder);
        EXPECT_EQ(copy.claim(), SingleCopy::Claim::Shared) << age.count();
        EXPECT_EQ(copy.reason().number, MessageId::RunningCopyUnreachable);
        EXPECT_TRUE(copy.tookOverFrom().empty());
        EXPECT_EQ(lockText(), before);
    }
}

TEST_F(SingleCopyFixture, LockOfAnEndedProcessHereGivesWayWithoutAWord)
{
    writeLock(QSysInfo::machineHostName().toStdString(), endedProcess(), 0s);
    SingleCopy copy(folder);
    EXPECT_EQ(copy.claim(), SingleCopy::Claim::Owner);
    EXPECT_TRUE(copy.tookOverFrom().empty());
}

TEST_F(SingleCopyFixture, TheOwnerKeepsRenewingItsLock)
{
    SingleCopy owner(folder, 20ms);
    ASSERT_EQ(owner.claim(), SingleCopy::Claim::Owner);
    fs::last_write_time(lockPath(), fs::file_time_type::clock::now() - 48h);
    const auto fresh = [&] { return fs::file_time_type::clock::now() - fs::last_write_time(lockPath()) < 1min; };
    for (int round = 0; round < 50 && !fresh(); ++round) {
        QEventLoop waiting;
        QTimer::singleShot(100ms, &waiting, &QEventLoop::quit);
        waiting.exec();
    }
    EXPECT_TRUE(fresh()) << "the running copy did not renew its lock";
}

}  // namespace
}  // namespace tarvika
