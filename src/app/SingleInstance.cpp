#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kCommandPrefix = QByteArrayLiteral("command ");
constexpr int kConnectTimeoutMs = 500;
// A peer that connects and never finishes its line is dropped.
constexpr int kReadTimeoutMs = 5000;
// How long a second start keeps trying to reach a first one that holds the
// lock but is still starting up.
constexpr int kReachTimeoutMs = 5000;
} // namespace

QString singleInstanceKey(const QString& storePath)
{
    // A file is named by its absolute path; a store that is no file (the
    // Windows registry) by its name as it stands, whatever the current
    // folder.
    const QFileInfo file(storePath);
    const QByteArray path =
        (file.isRelative() ? storePath : file.absoluteFilePath()).toUtf8();
    return QString::fromLatin1(
        QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(16));
}

SingleInstance::SingleInstance(const QString& key, const QString& runtimeDir, QObject* parent)
    : QObject(parent),
      m_socketPath(QDir(runtimeDir).filePath(QStringLiteral("lantoshut-%1.sock").arg(key))),
      m_lock(QDir(runtimeDir).filePath(QStringLiteral("lantoshut-%1.lock").arg(key)))
{
    // A lock left by a process that died is taken over at once (QLockFile
    // checks whether its owner still runs); age alone never breaks it.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

bool SingleInstance::claim(bool askToShow)
{
    QDir().mkpath(QFileInfo(m_socketPath).absolutePath());
    if (!m_lock.tryLock(0)) {
        if (m_lock.error() == QLockFile::LockFailedError) {
            if (askToShow)
                askRunningToShow();
            return false;
        }
        // No lock can be made at all (read-only folder): run rather than
        // refuse to start.
        return true;
    }
    // We hold the lock, so any socket file left there is stale.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection())
            serve(socket);
    });
    m_server->listen(m_socketPath);
    return true;
}

void SingleInstance::serve(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kReadTimeoutMs, socket, &QLocalSocket::abort);
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->read(kMaxMessageBytes + 1 - buffer->size());
        const qsizetype end = buffer->indexOf('\n');
        if (end < 0 && buffer->size() <= kMaxMessageBytes)
            return; // the rest of the line is on its way
        const QByteArray line = buffer->left(end);
        // One line per connection: whatever follows is not read.
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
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

std::optional<QByteArray> SingleInstance::send(const QByteArray& command, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return std::nullopt;
    socket.write(kCommandPrefix + command + '\n');
    if (!socket.waitForBytesWritten(kConnectTimeoutMs))
        return std::nullopt;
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
        return std::nullopt;
    return answer;
}

bool SingleInstance::askRunningToShow()
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < kReachTimeoutMs) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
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
