#pragma once

#include "notices/NoticeResponse.h"
#include "notices/NoticeServer.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;

// One notice file fetched over HTTP/1.0: connect, send the request, read
// the answer, and only when it is complete put its body in place of the
// local file. Every way a fetch can end (done, refused, unreachable, an
// answer other than 200, the server stalling, closing early or taking too
// long in all, a body too big) ends in finished(), exactly once, with the
// socket closed and the local file as it was unless the new one is complete.
class NoticeFetch : public QObject {
    Q_OBJECT
public:
    // A fetch that has received nothing for this long is given up.
    static constexpr int StallMs = 30000;
    // A whole fetch, from connecting to the last byte, may take this long.
    // A notice file is a few kilobytes; a server that keeps it coming a byte
    // at a time, never quite stalling, would otherwise hold the download
    // (and the notice schedule behind it) for as long as it likes.
    static constexpr int DeadlineMs = 60000;

    explicit NoticeFetch(QObject* parent = nullptr);
    ~NoticeFetch() override;

    // The exact request for a target: five lines and three CR LF pairs at
    // the end, the host inside the absolute target and no Host line.
    static QByteArray request(const QString& target);

    // Starts fetching PATH of the server into FILE; a fetch still running
    // is dropped first, without a finished() of its own.
    void StartFetch(const NoticeServer& server, const QString& path, const QString& file);
    bool busy() const;

    // Tests shorten the stall time-out and the deadline.
    void setStallTimeout(int ms);
    void setDeadline(int ms);

Q_SIGNALS:
    // ok: the file now holds the new body.
    void finished(bool ok);

private:
    void onConnected();
    void onReadyRead();
    void onClosed();
    void settle(NoticeResponse::State state);
    void EndFetch(bool ok);

    QTcpSocket* m_socket = nullptr;
    QTimer* m_stall = nullptr;
    QTimer* m_deadline = nullptr;
    NoticeResponse m_response;
    QByteArray m_request;
    QString m_file;
    bool m_busy = false;
};
