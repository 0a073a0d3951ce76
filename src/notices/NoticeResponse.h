#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Reads the server's answer to one notice request, as the bytes arrive in
// whatever pieces the network hands them over. The status line must hold
// "200 OK" (any letter case); a "Content-Length" header (spelt exactly so)
// says where the body ends, and without one the body ends when the server
// closes the connection. Nothing is kept of an answer that fails.
class NoticeResponse {
public:
    // A notice file is a few lines of text; anything bigger is not one.
    static constexpr qsizetype MaxBody = 64 * 1024;
    // A header that has not ended by now never will.
    static constexpr qsizetype MaxHeader = 64 * 1024;

    enum class State { AwaitingHeader, ReceivingBody, Complete, Failed };

    // Bytes as they arrived; returns the state afterwards. Bytes after a
    // complete or failed answer are ignored.
    State add(QByteArrayView bytes);
    // The server closed the connection.
    State close();

    State state() const { return m_state; }
    // The whole body once Complete; empty after a failure.
    const QByteArray& body() const { return m_body; }
    // The length the header announced, or -1 when it announced none.
    qint64 length() const { return m_length; }

private:
    State takeHeader(qsizetype end);
    State takeBody(QByteArrayView bytes);
    State fail();

    State m_state = State::AwaitingHeader;
    QByteArray m_header;
    QByteArray m_body;
    qint64 m_length = -1;
};
