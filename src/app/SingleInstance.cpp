#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
constexpr int kConnectTimeoutMs = 500;
// How long a second start keeps trying to reach a first one that holds the
// lock but is still starting up.
constexpr int kReachTimeoutMs = 5000;
} // namespace

QString singleInstanceKey(const QString& storePath)
{
    const QByteArray path = QFileInfo(storePath).absoluteFilePath().toUtf8();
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

bool SingleInstance::claim()
{
    QDir().mkpath(QFileInfo(m_socketPath).absolutePath());
    if (!m_lock.tryLock(0)) {
        if (m_lock.error() == QLockFile::LockFailedError) {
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
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(kShowRequest.trimmed()))
                    Q_EMIT showRequested();
                socket->disconnectFromServer();
            });
        }
    });
    m_server->listen(m_socketPath);
    return true;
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
