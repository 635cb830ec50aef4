#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QTimer>

#include "messages/user_error.h"

#include <chrono>
#include <memory>
#include <string>

namespace tarvika {

// One running program per user folder, so that two copies never write over each other's saved
// game. The first copy holds a lock file in the folder and listens on a local socket named after
// the folder; a later copy asks the running one over that socket to come forward, and ends.
// Where the running copy cannot be reached, the later copy runs without writing the saved game.
// The owner renews its lock file's time while it runs, also where the folder is shared with other
// computers (a USB stick, a network home): a lock that has not been renewed for a long time and
// whose owner does not answer is left by a copy that is gone, and gives way.
class SingleCopy final : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        Owner,       // this copy holds the folder (see tookOverFrom())
        HandedOver,  // the running copy came forward: this one ends
        Shared,      // a running copy holds the folder and cannot be reached: see reason()
        Unguarded,   // the folder cannot hold a lock (not writable): there is nothing to guard
    };

    // A lock renewed less than this long ago belongs to a running copy.
    static constexpr std::chrono::minutes kFreshFor{10};
    // How often the owner renews its lock.
    static constexpr std::chrono::milliseconds kRenewEvery{60'000};

    // `folder` is the user's data folder; empty is the current folder.
    explicit SingleCopy(const std::string& folder, std::chrono::milliseconds renewEvery = kRenewEvery,
                        QObject* parent = nullptr);
    ~SingleCopy() override;

    // Made once, before any window: a later copy waits a few seconds at most for the running one,
    // which it hands `program` (a BASIC program to load; empty: none).
    Claim claim(const QString& program = {});
    // Why a Shared copy could not reach the running one.
    const LocalText& reason() const { return reason_; }
    // The computer whose stale lock gave way to this Owner; empty when none did. A lock of this
    // computer whose process is gone gives way without a word.
    const std::string& tookOverFrom() const { return tookOverFrom_; }

    // The lock file and the socket's path for a folder.
    static QString lockPathFor(const QString& folder);
    static QString socketPathFor(const QString& folder);

signals:
    // A later copy was started and ended in favour of this one; `program` is the absolute path of
    // the program it was asked to load, or empty.
    void startedAgain(const QString& program);

private:
    Claim handOver(const QString& program);
    bool takeOverStaleLock();
    void listen();

    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
    QTimer renewal_;
    LocalText reason_;
    std::string tookOverFrom_;
};

}  // namespace tarvika
