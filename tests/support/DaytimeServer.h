#pragma once

#include "nettime/TimeServers.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// A Daytime server on 127.0.0.1 that a test starts, behaving as told.
class DaytimeServer : public QObject {
public:
    enum class Behaviour {
        Reply,       // sends the reply and closes, like a real server
        Silent,      // accepts and never says anything
        CloseAtOnce, // accepts and closes without a word
        Split,       // sends the reply in two parts a little apart
        Trickle,     // one byte of the reply every 50 ms, never done
        Flood,       // the reply followed by a megabyte of noise
    };

    // A reply in the service's layout with this date, time and health digit.
    static QByteArray reply(const char* yymmdd, const char* hhmmss, char health = '0')
    {
        return QByteArray("\n55000 ") + yymmdd + ' ' + hhmmss + " 00 0 " + health +
               QByteArray(" 50.0 UTC(NIST) * \n");
    }

    // Connections before the answerFrom-th are closed at once, as by a
    // server that is not ready yet.
    explicit DaytimeServer(Behaviour behaviour, const QByteArray& text = {}, int answerFrom = 1)
        : m_behaviour(behaviour), m_text(text), m_answerFrom(answerFrom)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, &DaytimeServer::onConnection);
    }

    TimeServer address() const { return {QStringLiteral("127.0.0.1"), m_server.serverPort()}; }
    int connections() const { return m_connections; }
    // Connections the client closed before the server was done with them.
    int droppedByClient() const { return m_dropped; }

    // A port on 127.0.0.1 where nothing listens: connecting is refused.
    static TimeServer refusing()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        return {QStringLiteral("127.0.0.1"), port};
    }

private:
    void onConnection()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            ++m_connections;
            socket->setParent(this);
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                if (!socket->property("serverDone").toBool())
                    ++m_dropped;
                socket->deleteLater();
            });
            serve(socket);
        }
    }

    void finish(QTcpSocket* socket)
    {
        socket->setProperty("serverDone", true);
        socket->disconnectFromHost();
    }

    void serve(QTcpSocket* socket)
    {
        if (m_connections < m_answerFrom) {
            finish(socket);
            return;
        }
        switch (m_behaviour) {
        case Behaviour::Reply:
            socket->write(m_text);
            finish(socket);
            break;
        case Behaviour::Silent:
            break;
        case Behaviour::CloseAtOnce:
            finish(socket);
            break;
        case Behaviour::Split:
            socket->write(m_text.left(12));
            socket->flush();
            QTimer::singleShot(50, socket, [this, socket] {
                socket->write(m_text.mid(12));
                finish(socket);
            });
            break;
        case Behaviour::Trickle: {
            auto* timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket, timer, text = m_text] {
                const int sent = timer->property("sent").toInt();
                socket->write(text.mid(sent % text.size(), 1));
                timer->setProperty("sent", sent + 1);
            });
            timer->start(50);
            break;
        }
        case Behaviour::Flood:
            socket->write(m_text + QByteArray(1 << 20, 'x'));
            finish(socket);
            break;
        }
    }

    QTcpServer m_server;
    Behaviour m_behaviour;
    QByteArray m_text;
    int m_answerFrom;
    int m_connections = 0;
    int m_dropped = 0;
};
