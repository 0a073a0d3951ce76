#include "notices/NoticeFetch.h"

#include "notices/NoticeFiles.h"

#include <QTcpSocket>
#include <QTimer>

NoticeFetch::NoticeFetch(QObject* parent)
    : QObject(parent), m_socket(new QTcpSocket(this)), m_stall(new QTimer(this)),
      m_deadline(new QTimer(this))
{
    m_stall->setSingleShot(true);
    m_stall->setInterval(StallMs);
    connect(m_stall, &QTimer::timeout, this, [this] { EndFetch(false); });
    // Unlike the stall timer, no byte that arrives puts this one back.
    m_deadline->setSingleShot(true);
    m_deadline->setInterval(DeadlineMs);
    connect(m_deadline, &QTimer::timeout, this, [this] { EndFetch(false); });
    connect(m_socket, &QTcpSocket::connected, this, &NoticeFetch::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &NoticeFetch::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &NoticeFetch::onClosed);
    // A refused or unreachable server and a connection reset all end here;
    // the remote side closing reports an error too, after the last bytes.
    connect(m_socket, &QTcpSocket::errorOccurred, this, &NoticeFetch::onClosed);
}

NoticeFetch::~NoticeFetch() = default;

QByteArray NoticeFetch::request(const QString& target)
{
    return "GET " + target.toLatin1() +
           " HTTP/1.0\r\n"
           "Accept: */*\r\n"
           "Pragma: no-cache\r\n"
           "Cache-Control: no-cache\r\n"
           "Connection: close\r\n"
           "\r\n\r\n";
}

void NoticeFetch::StartFetch(const NoticeServer& server, const QString& path, const QString& file)
{
    m_busy = false;
    m_socket->abort();
    m_response = {};
    m_file = file;
    m_request = request(server.target(path));
    m_busy = true;
    m_stall->start();
    m_deadline->start();
    m_socket->connectToHost(server.host, server.port);
}

bool NoticeFetch::busy() const
{
    return m_busy;
}

void NoticeFetch::setStallTimeout(int ms)
{
    m_stall->setInterval(ms);
}

void NoticeFetch::setDeadline(int ms)
{
    m_deadline->setInterval(ms);
}

void NoticeFetch::onConnected()
{
    if (!m_busy)
        return;
    m_stall->start();
    m_socket->write(m_request);
}

void NoticeFetch::onReadyRead()
{
    if (!m_busy)
        return;
    m_stall->start();
    // Read in bounded pieces, so a server that floods us is cut off as soon
    // as the answer is too big, not after it has filled the memory.
    while (m_busy && m_socket->bytesAvailable() > 0)
        settle(m_response.add(m_socket->read(16 * 1024)));
}

void NoticeFetch::onClosed()
{
    if (!m_busy)
        return;
    // Bytes that came with the close are still to be read.
    onReadyRead();
    if (m_busy)
        settle(m_response.close());
}

void NoticeFetch::settle(NoticeResponse::State state)
{
    if (state == NoticeResponse::State::Complete)
        EndFetch(NoticeFiles::replace(m_file, m_response.body()));
    else if (state == NoticeResponse::State::Failed)
        EndFetch(false);
}

void NoticeFetch::EndFetch(bool ok)
{
    if (!m_busy)
        return;
    m_busy = false;
    m_stall->stop();
    m_deadline->stop();
    m_socket->abort();
    m_response = {};
    Q_EMIT finished(ok);
}
