#include "app/single_copy.h"

#include "text/cp1250.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>

namespace tarvika {

namespace {

constexpr int kConnectMs = 1000;
// The running copy answers from its event loop, which a start-up still in progress reaches late.
constexpr int kAnswerMs = 5000;
// The request: "forward", then a tab and the program's path when there is one, then a new line.
const QByteArray kForward = "forward";
const QByteArray kDone = "ok\n";

// Why the running copy cannot be reached, as the user is told.

QString absoluteFolder(const std::string& folder)
{
    const QString path = QDir(QString::fromStdString(folder.empty() ? "." : folder)).absolutePath();
    QDir().mkpath(path);
    // Two names of one folder (a link) share the lock and the socket.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

}  // namespace

SingleCopy::SingleCopy(const std::string& folder, std::chrono::milliseconds renewEvery, QObject* parent)
    : QObject(parent), folder_(absoluteFolder(folder))
{
    renewal_.setInterval(renewEvery);
}

SingleCopy::~SingleCopy()
{
    if (server_) server_->close();
}

QString SingleCopy::lockPathFor(const QString& folder)
{
    return QDir(folder).filePath(".tarvika.lock");
}

QString SingleCopy::socketPathFor(const QString& folder)
{
    // In the user's runtime folder, which only the user can enter; the name stays short enough
    // for a socket address whatever the folder's length.
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) runtime = QDir::tempPath();
    return QDir(runtime).filePath("tarvika-" + QString::fromLatin1(hash));
}

SingleCopy::Claim SingleCopy::claim(const QString& program)
{
    lock_ = std::make_unique<QLockFile>(lockPathFor(folder_));
    // Qt's rule by age alone would take the lock from a running copy that only renews it late:
    // here the age counts only when the owner does not answer either.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        listen();
        return Claim::Owner;
    }
    if (lock_->error() != QLockFile::LockFailedError) {
        lock_.reset();
        return Claim::Unguarded;
    }
    const Claim claim = handOver(program);
    if (claim == Claim::Shared && takeOverStaleLock()) {
        listen();
        return Claim::Owner;
    }
    lock_.reset();
    return claim;
}

bool SingleCopy::takeOverStaleLock()
{
    const QString path = lockPathFor(folder_);
    const QDateTime renewed = QFileInfo(path).lastModified();
    if (!renewed.isValid()) return false;
    // A time ahead of this computer's clock counts as well: a clock set wrong must not keep it.
    const auto age = std::chrono::milliseconds(std::llabs(renewed.msecsTo(QDateTime::currentDateTime())));
    if (age < kFreshFor) return false;
    qint64 pid = 0;
    QString host;
    QString application;
    lock_->getLockInfo(&pid, &host, &application);
    if (!lock_->removeStaleLockFile() || !lock_->tryLock(0)) return false;
    tookOverFrom_ = host.isEmpty() ? std::string("?") : utf8ToCp1250(host.toStdString());
    reason_ = {};
    return true;
}

void SingleCopy::listen()
{
    const QString path = socketPathFor(folder_);
    // The lock is ours: a socket left there belongs to a copy that is gone.
    QLocalServer::removeServer(path);
    // Renewing the lock's time tells copies on other computers that this one still runs.
    connect(&renewal_, &QTimer::timeout, this, [lockPath = QFile::encodeName(lockPathFor(folder_))] {
        ::utimensat(AT_FDCWD, lockPath.constData(), nullptr, 0);
    });
    renewal_.start();
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) return;  // later copies then run without the saved game, and say why
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) return;
                const QByteArray line = socket->readLine().chopped(1);
                const qsizetype tab = line.indexOf('\t');
                if ((tab < 0 ? line : line.left(tab)) != kForward) return;
                socket->write(kDone);
                socket->flush();
                socket->disconnectFromServer();
                emit startedAgain(tab < 0 ? QString() : QString::fromUtf8(line.mid(tab + 1)));
            });
        }
    });
}

SingleCopy::Claim SingleCopy::handOver(const QString& program)
{
    // No window exists yet: these short waits hold up nothing the user sees.
    QLocalSocket socket;
    socket.connectToServer(socketPathFor(folder_));
    if (!socket.waitForConnected(kConnectMs)) {
        reason_ = {MessageId::RunningCopyUnreachable, {utf8ToCp1250(socket.errorString().toStdString())}};
        return Claim::Shared;
    }
    QByteArray request = kForward;
    if (!program.isEmpty()) request += '\t' + QFileInfo(program).absoluteFilePath().toUtf8();
    socket.write(request + '\n');
    socket.flush();
    QByteArray answer;
    while (!answer.endsWith('\n')) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(kAnswerMs)) break;
        answer += socket.readAll();
    }
    answer += socket.readAll();
    if (answer != kDone) {
        reason_ = {MessageId::RunningCopyNoAnswer, {}};
        return Claim::Shared;
    }
    return Claim::HandedOver;
}

}  // namespace tarvika
