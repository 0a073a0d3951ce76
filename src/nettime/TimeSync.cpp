#include "nettime/TimeSync.h"

#include "nettime/DaytimeReply.h"
#include "nettime/texts.h"
#include "platform/SystemTime.h"

#include <QTcpSocket>

struct TimeSync::Connection {
    TimeServer server;
    QTcpSocket* socket = nullptr;
    // What this attempt has received so far, at most MaxReply bytes.
    QByteArray reply;
};

TimeSync::TimeSync(SystemTime& systemTime, QObject* parent)
    : QObject(parent), m_systemTime(systemTime)
{
}

TimeSync::~TimeSync() = default;

void TimeSync::start(const QList<TimeServer>& servers)
{
    if (!m_connections.empty())
        return;
    for (const TimeServer& server : servers) {
        auto connection = std::make_unique<Connection>();
        connection->server = server;
        connection->socket = new QTcpSocket(this);
        // Qt stops reading from the network once this much is waiting, so a
        // server that floods us costs no memory.
        connection->socket->setReadBufferSize(MaxReply);
        Connection* c = connection.get();
        connect(c->socket, &QTcpSocket::readyRead, this, [this, c] { onReadyRead(*c); });
        m_connections.push_back(std::move(connection));
    }
    m_passesRunning = true;
    Q_EMIT statusChanged(NetTimeText::Trying);
}

void TimeSync::passTick()
{
    if (!m_passesRunning)
        return;
    if (m_passesLeft > 0) {
        runPass();
        --m_passesLeft;
        return;
    }
    Q_EMIT statusChanged(NetTimeText::Failed);
    startClosing();
    m_passesLeft = ExtraPasses;
}

bool TimeSync::closeTick()
{
    if (m_closeTicks != 0) {
        --m_closeTicks;
        return false;
    }
    return true;
}

void TimeSync::runPass()
{
    // Every attempt lives one pass: whatever has not answered by now (still
    // looking up the name, connecting, silent, trickling, or failed) is
    // dropped and dialled again, so no server can hold up the others.
    for (const auto& c : m_connections) {
        c->socket->abort();
        c->reply.clear();
        c->socket->connectToHost(c->server.host, c->server.port);
    }
}

void TimeSync::onReadyRead(Connection& c)
{
    c.reply += c.socket->read(MaxReply - c.reply.size());
    // A reply may come in pieces; everything that matters is in the first
    // 31 characters.
    if (c.reply.size() < Daytime::HealthPosition)
        return;
    const Daytime::Reading reading = Daytime::parseReply(c.reply);
    c.socket->abort();
    if (reading.verdict == Daytime::Verdict::Healthy && m_tag.isEmpty())
        takeReply(reading.utc);
}

void TimeSync::takeReply(const QDateTime& utc)
{
    // Taken before the clock is asked, so that a second reply arriving
    // while the system decides can never set the clock again.
    m_tag = QStringLiteral("ok");
    m_passesRunning = false;
    Q_EMIT passesStopped();
    stopConnections();
    m_systemTime.setUtc(utc, this,
                        [this](const SystemTime::Outcome& o) { onClockSet(o); });
}

QString TimeSync::refusalText(const SystemTime::Outcome& outcome)
{
    switch (outcome.refusal) {
    case Refusal::NotAllowed:
        return NetTimeText::NotAllowed;
    case Refusal::NoService:
        return NetTimeText::NoService;
    case Refusal::NoAnswer:
        return NetTimeText::NoAnswer;
    case Refusal::Blocked:
        return NetTimeText::Blocked;
    case Refusal::None:
    case Refusal::Failed:
        break;
    }
    // Words we have no reason of our own for: the system's, on one line.
    return outcome.reason.simplified();
}

void TimeSync::onClockSet(const SystemTime::Outcome& outcome)
{
    // A refused change is reported as what it is, and nothing more is tried.
    const bool ok = outcome.ok;
    Q_EMIT statusChanged(ok ? NetTimeText::Done : NetTimeText::Refused + refusalText(outcome));
    if (ok)
        Q_EMIT clockSet();
    startClosing();
}

void TimeSync::startClosing()
{
    // A countdown already running (after the failure text) goes on; a
    // late success does not restart it.
    if (m_closing)
        return;
    m_closing = true;
    Q_EMIT closeCountdownStarted();
}

void TimeSync::stopConnections()
{
    for (const auto& c : m_connections)
        c->socket->abort();
}
