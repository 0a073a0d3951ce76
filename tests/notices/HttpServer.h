#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

// An HTTP server on 127.0.0.1 that a test starts. Each request is answered
// by the script of the file it names (or the default script): the pieces
// are sent in turn, gapMs apart, and the connection is closed after the
// last one unless told to stay open. What each connection sent is kept.
class HttpServer : public QObject {
public:
    struct Script {
        QList<QByteArray> pieces;
        int gapMs = 0;
        bool close = true;
    };

    // A complete answer with the usual header.
    static QByteArray ok(const QByteArray& body)
    {
        return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    HttpServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, &HttpServer::onConnection);
    }

    quint16 port() const { return m_server.serverPort(); }
    // "127.0.0.1:port", as the NoticeServer setting takes it.
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

    void answer(const Script& script) { m_default = script; }
    void answer(const QString& fileName, const Script& script) { m_scripts[fileName] = script; }

    // The bytes each connection sent, in the order they connected.
    QList<QByteArray> requests;

    // A port on 127.0.0.1 where nothing listens.
    static quint16 refusingPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }

private:
    void onConnection()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            const qsizetype n = requests.size();
            requests.append(QByteArray());
            socket->setParent(this);
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, n] {
                const bool started = requests[n].contains("\r\n\r\n");
                requests[n] += socket->readAll();
                if (!started && requests[n].contains("\r\n\r\n"))
                    serve(socket, scriptFor(requests[n]));
            });
        }
    }

    Script scriptFor(const QByteArray& request) const
    {
        const QByteArray target = request.split(' ').value(1);
        const QString name = QString::fromLatin1(target.mid(target.lastIndexOf('/') + 1));
        return m_scripts.value(name, m_default);
    }

    void serve(QTcpSocket* socket, const Script& script)
    {
        auto* timer = new QTimer(socket);
        timer->setInterval(script.gapMs);
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [socket, timer, script, sent] {
            if (*sent < script.pieces.size()) {
                socket->write(script.pieces[(*sent)++]);
                socket->flush();
                return;
            }
            timer->stop();
            if (script.close)
                socket->disconnectFromHost();
        });
        timer->start();
    }

    QTcpServer m_server;
    Script m_default;
    QHash<QString, Script> m_scripts;
};
