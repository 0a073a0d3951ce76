#include "app/SingleInstance.h"

#include "app/ChannelFiles.h"
#include "platform/NativePlatform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSaveFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kCommandPrefix = QByteArrayLiteral("command ");
constexpr int kConnectTimeoutMs = 500;
// How long a second start keeps trying to reach a first one that holds the
// lock but is still starting up.
constexpr int kReachTimeoutMs = 5000;
// How soon a channel that could not listen tries again.
constexpr int kRelistenMs = 1000;
// A record longer than any path is not ours.
constexpr qint64 kMaxRecordBytes = 4096;

bool isFileStore(const QString& storeLocation)
{
    // A store that is no file (the Windows registry) is named by a key
    // path, which is never an absolute file path.
    return !QFileInfo(storeLocation).isRelative();
}

QString channelFolder(const QString& runtimeDir)
{
    return runtimeDir.isEmpty() ? QString()
                                : QDir(runtimeDir).filePath(QStringLiteral("lantoshut"));
}

bool fitsSocketPath(const QString& path)
{
    return !path.isEmpty() && QFile::encodeName(path).size() <= ChannelFiles::maxSocketPathBytes();
}
} // namespace

QString resolvedStorePath(const QString& storeLocation)
{
    if (!isFileStore(storeLocation))
        return storeLocation;
    // Walk up to the nearest part that exists, resolve that, and put the
    // parts not made yet back on.
    QString existing = QFileInfo(storeLocation).absoluteFilePath();
    QStringList rest;
    for (;;) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty()) {
            rest.prepend(canonical);
            return QDir::cleanPath(rest.join(u'/'));
        }
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            return QDir::cleanPath(storeLocation);
        rest.prepend(QFileInfo(existing).fileName());
        existing = parent;
    }
}

QString singleInstanceKey(const QString& storeLocation)
{
    const QByteArray path = resolvedStorePath(storeLocation).toUtf8();
    return QString::fromLatin1(
        QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(16));
}

InstancePlace instancePlace(const QString& storeLocation, const QString& runtimeDir)
{
    const QString key = singleInstanceKey(storeLocation);
    const QString folder = channelFolder(runtimeDir);
    InstancePlace place;
    if (!folder.isEmpty()) {
        const QString socket = QDir(folder).filePath(key + QStringLiteral(".sock"));
        if (fitsSocketPath(socket))
            place.socketPath = socket;
    }
    if (isFileStore(storeLocation)) {
        const QString store = resolvedStorePath(storeLocation);
        place.lockPath = store + QStringLiteral(".lock");
        place.recordPath = store + QStringLiteral(".channel");
    } else {
        place.lockPath = QDir(folder.isEmpty() ? QDir::tempPath() : folder)
                             .filePath(QStringLiteral("lantoshut-%1.lock").arg(key));
    }
    return place;
}

SingleInstance::SingleInstance(const QString& storeLocation, const QString& runtimeDir,
                               QObject* parent)
    : SingleInstance(instancePlace(storeLocation, runtimeDir), parent)
{
}

SingleInstance::SingleInstance(InstancePlace place, QObject* parent)
    : QObject(parent), m_place(std::move(place)), m_socketPath(m_place.socketPath)
{
}

SingleInstance::~SingleInstance()
{
    if (!m_server)
        return;
    // The record goes before the lock, so it never names a later program's
    // channel.
    if (!m_place.recordPath.isEmpty() && recordedPath() == m_socketPath)
        QFile::remove(m_place.recordPath);
    m_server->close();
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

QString SingleInstance::recordedPath() const
{
    if (m_place.recordPath.isEmpty())
        return {};
    QFile record(m_place.recordPath);
    if (!record.open(QIODevice::ReadOnly))
        return {};
    const QByteArray path = record.read(kMaxRecordBytes + 1).trimmed();
    return path.size() <= kMaxRecordBytes ? QFile::decodeName(path) : QString();
}

QString SingleInstance::reachablePath() const
{
    const QString recorded = recordedPath();
    return recorded.isEmpty() ? m_socketPath : recorded;
}

bool SingleInstance::claim(bool askToShow)
{
    auto lockAt = [this](const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        m_lock = std::make_unique<QLockFile>(path);
        // A lock left by a process that died is taken over at once
        // (QLockFile checks whether its owner still runs); age alone never
        // breaks it.
        m_lock->setStaleLockTime(0);
        if (m_lock->tryLock(0))
            return true;
        // QLockFile breaks a stale lock only when it can write a second
        // lock file for that, which a full disk refuses: the lock of a
        // program that ended would then keep every later start out.
        qint64 pid = 0;
        QString host;
        QString program;
        if (m_lock->error() == QLockFile::LockFailedError &&
            m_lock->getLockInfo(&pid, &host, &program) &&
            (host.isEmpty() || host == QSysInfo::machineHostName()) &&
            !NativePlatform::processRunning(pid) && QFile::remove(path))
            return m_lock->tryLock(0);
        return false;
    };
    bool locked = lockAt(m_place.lockPath);
    if (!locked && m_lock->error() != QLockFile::LockFailedError) {
        // No lock beside the store (a read-only folder): one in the
        // runtime folder still keeps the usual starts apart.
        const QString folder = QFileInfo(m_socketPath).absolutePath();
        if (!m_socketPath.isEmpty() && folder != QFileInfo(m_place.lockPath).absolutePath()) {
            m_place.recordPath.clear();
            locked = lockAt(QDir(folder).filePath(QFileInfo(m_place.lockPath).fileName()));
        }
        // No lock can be made at all: run rather than refuse to start.
        if (!locked && m_lock->error() != QLockFile::LockFailedError)
            locked = true;
    }
    if (!locked) {
        if (askToShow)
            askRunningToShow();
        return false;
    }

    if (m_socketPath.isEmpty()) {
        // No runtime folder, or one too deep for a socket path: a private
        // folder of our own, found by others through the record.
        m_privateDir =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lantoshut-XXXXXX"));
        m_socketPath = m_privateDir->filePath(QStringLiteral("channel.sock"));
    }
    const QString folder = QFileInfo(m_socketPath).absolutePath();
    QDir().mkpath(folder);

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::takeConnections);
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    m_retry->setInterval(kRelistenMs);
    connect(m_retry, &QTimer::timeout, this, &SingleInstance::checkChannel);
    // The socket's folder changes when someone removes our socket and when
    // the server closes itself after a failed accept (Qt then removes the
    // file); either way we listen again.
    m_watcher = new QFileSystemWatcher(this);
    m_watcher->addPath(folder);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &SingleInstance::checkChannel);
    listen();
    return true;
}

bool SingleInstance::listen()
{
    m_server->close();
    // We hold the lock, so a socket of ours left there is stale. A fault
    // that lasts is told once, not at every try.
    if (!ChannelFiles::removeStaleSocket(m_socketPath)) {
        if (!std::exchange(m_failing, true))
            qWarning("lantoshut: something else is in the way of the single-instance channel at "
                     "%s; trying again",
                     qUtf8Printable(m_socketPath));
        m_retry->start();
        return false;
    }
    if (!m_server->listen(m_socketPath)) {
        if (!std::exchange(m_failing, true))
            qWarning("lantoshut: the single-instance channel cannot listen (%s); trying again",
                     qUtf8Printable(m_server->errorString()));
        m_retry->start();
        return false;
    }
    m_failing = false;
    m_boundId = ChannelFiles::socketId(m_socketPath);
    writeRecord();
    return true;
}

void SingleInstance::checkChannel()
{
    const QString folder = QFileInfo(m_socketPath).absolutePath();
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    if (!m_watcher->directories().contains(folder))
        m_watcher->addPath(folder);
    if (m_retry->isActive())
        return; // a try is already due
    if (m_server->isListening() && ChannelFiles::socketId(m_socketPath) == m_boundId)
        return;
    if (!m_failing)
        qWarning("lantoshut: the single-instance channel stopped listening; listening again");
    listen();
}

void SingleInstance::writeRecord()
{
    // Written only when it changes: a channel that listens again after a
    // fault is where it was.
    if (m_place.recordPath.isEmpty() || recordedPath() == m_socketPath)
        return;
    QSaveFile record(m_place.recordPath);
    if (!record.open(QIODevice::WriteOnly) ||
        record.write(QFile::encodeName(m_socketPath) + '\n') < 0 || !record.commit()) {
        qWarning("lantoshut: cannot write %s (%s); a start with another runtime folder will "
                 "not find this program",
                 qUtf8Printable(m_place.recordPath), qUtf8Printable(record.errorString()));
    }
}

void SingleInstance::takeConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        m_waiting.removeAll(nullptr);
        // Past the cap the oldest silent peer makes room: a real command
        // sends its line as soon as it connects and is answered at once, so
        // the oldest is a holder, while refusing newcomers would let
        // holders lock every command out.
        if (m_waiting.size() >= kMaxPeers) {
            if (QLocalSocket* oldest = m_waiting.takeFirst()) {
                oldest->abort();
                oldest->deleteLater();
            }
        }
        serve(socket);
    }
}

void SingleInstance::forget(QLocalSocket* socket)
{
    m_waiting.removeAll(socket);
}

void SingleInstance::serve(QLocalSocket* socket)
{
    m_waiting.append(socket);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(m_lineTimeoutMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->read(kMaxMessageBytes + 1 - buffer->size());
        const qsizetype end = buffer->indexOf('\n');
        if (end < 0 && buffer->size() <= kMaxMessageBytes)
            return; // the rest of the line is on its way
        const QByteArray line = buffer->left(end);
        // One line per connection: whatever follows is not read.
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        forget(socket);
        if (end < 0) {
            qWarning("lantoshut: refused a message of more than %lld bytes on the single-instance "
                     "channel",
                     static_cast<long long>(kMaxMessageBytes));
        } else if (line == kShowRequest.trimmed()) {
            Q_EMIT showRequested();
        } else if (line.startsWith(kCommandPrefix) && m_handler) {
            socket->write(m_handler(line.mid(kCommandPrefix.size())));
        } else {
            qWarning("lantoshut: refused a malformed message on the single-instance channel");
        }
        socket->disconnectFromServer();
    });
}

SingleInstance::Delivery SingleInstance::deliver(const QByteArray& command, int timeoutMs) const
{
    Delivery delivery;
    const QString path = reachablePath();
    if (path.isEmpty())
        return delivery;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return delivery;
    socket.write(kCommandPrefix + command + '\n');
    if (!socket.waitForBytesWritten(kConnectTimeoutMs) && socket.bytesToWrite() > 0)
        return delivery; // the line never left: nothing to act on
    // From here on the program has the line and acts on it as soon as it
    // reads it.
    delivery.outcome = Delivery::Outcome::Unanswered;
    // The answer is complete when the program hangs up.
    QByteArray answer;
    QElapsedTimer elapsed;
    elapsed.start();
    while (socket.state() == QLocalSocket::ConnectedState && elapsed.elapsed() < timeoutMs) {
        socket.waitForReadyRead(
            static_cast<int>(std::max<qint64>(1, timeoutMs - elapsed.elapsed())));
        answer += socket.readAll();
    }
    answer += socket.readAll();
    if (socket.state() == QLocalSocket::ConnectedState || answer.isEmpty())
        return delivery;
    delivery.outcome = Delivery::Outcome::Answered;
    delivery.answer = answer;
    return delivery;
}

std::optional<QByteArray> SingleInstance::send(const QByteArray& command, int timeoutMs) const
{
    Delivery delivery = deliver(command, timeoutMs);
    if (delivery.outcome != Delivery::Outcome::Answered)
        return std::nullopt;
    return std::move(delivery.answer);
}

bool SingleInstance::askRunningToShow()
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < kReachTimeoutMs) {
        // Read the record anew each time: the running program writes it
        // once it listens.
        QLocalSocket socket;
        socket.connectToServer(reachablePath());
        if (socket.waitForConnected(kConnectTimeoutMs)) {
            socket.write(kShowRequest);
            const bool sent = socket.waitForBytesWritten(kConnectTimeoutMs);
            socket.waitForDisconnected(kConnectTimeoutMs);
            return sent;
        }
        QThread::msleep(50);
    }
    return false;
}
