#include "notices/NoticeResponse.h"

#include <QList>

namespace {
const QByteArray kHeaderEnd = QByteArrayLiteral("\r\n\r\n");
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// A decimal length with nothing else around it but blanks; -1 otherwise.
qint64 lengthValue(QByteArrayView text)
{
    const QByteArrayView digits = text.trimmed();
    if (digits.isEmpty() || digits.size() > 18)
        return -1;
    qint64 value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}
} // namespace

NoticeResponse::State NoticeResponse::add(QByteArrayView bytes)
{
    switch (m_state) {
    case State::AwaitingHeader: {
        // The end of the header may straddle two arrivals: look again from
        // just before the new bytes.
        const qsizetype from = qMax<qsizetype>(0, m_header.size() - (kHeaderEnd.size() - 1));
        m_header.append(bytes);
        const qsizetype end = m_header.indexOf(kHeaderEnd, from);
        // Judged by where the header ends, never by how the bytes were cut
        // into pieces on the way.
        if (end < 0)
            return m_header.size() >= MaxHeader + kHeaderEnd.size() ? fail() : m_state;
        return end > MaxHeader ? fail() : takeHeader(end);
    }
    case State::ReceivingBody:
        return takeBody(bytes);
    case State::Complete:
    case State::Failed:
        break;
    }
    return m_state;
}

NoticeResponse::State NoticeResponse::close()
{
    // Without a length the close is the end of the body; with one, a body
    // that stopped short is a broken transfer, never a shorter notice file.
    if (m_state == State::ReceivingBody && m_length < 0)
        m_state = State::Complete;
    else if (m_state != State::Complete)
        fail();
    return m_state;
}

NoticeResponse::State NoticeResponse::takeHeader(qsizetype end)
{
    const QByteArray rest = m_header.mid(end + kHeaderEnd.size());
    const QList<QByteArray> lines = m_header.left(end).split('\n');
    m_header.clear();

    if (!lines.first().toLower().contains("200 ok"))
        return fail();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype colon = line.indexOf(": ");
        // Only this exact spelling counts, as the server has always sent it.
        if (colon < 0 || line.left(colon) != "Content-Length")
            continue;
        m_length = lengthValue(QByteArrayView(line).sliced(colon + 2));
        if (m_length < 0 || m_length > MaxBody)
            return fail();
    }
    m_state = State::ReceivingBody;
    return takeBody(rest);
}

NoticeResponse::State NoticeResponse::takeBody(QByteArrayView bytes)
{
    if (m_length >= 0) {
        // Whatever follows the announced length belongs to nothing.
        m_body.append(bytes.first(qMin<qint64>(bytes.size(), m_length - m_body.size())));
        if (m_body.size() == m_length)
            m_state = State::Complete;
        return m_state;
    }
    m_body.append(bytes);
    return m_body.size() > MaxBody ? fail() : m_state;
}

NoticeResponse::State NoticeResponse::fail()
{
    m_state = State::Failed;
    m_header.clear();
    m_body.clear();
    return m_state;
}
