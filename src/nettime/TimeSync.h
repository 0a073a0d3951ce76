#pragma once

#include "nettime/TimeServers.h"
#include "platform/SystemTime.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QTcpSocket;

// The network time check behind FrmTime: one connection per server, a pass
// over all of them every second, the first healthy reply sets the clock,
// and a countdown closes the dialog a few seconds after the outcome. The
// dialog's timers call passTick() and closeTick(); everything else arrives
// on the event loop.
class TimeSync : public QObject {
    Q_OBJECT
public:
    static constexpr int Passes = 10;
    // Passes granted again each time they run out while the dialog is
    // already closing, so a late reply can still be used.
    static constexpr int ExtraPasses = 3;
    static constexpr int CloseTicks = 3;
    // A real reply is about 50 bytes; nothing a server sends beyond this is
    // kept.
    static constexpr qsizetype MaxReply = 128;

    explicit TimeSync(SystemTime& systemTime, QObject* parent = nullptr);
    ~TimeSync() override;

    // The start button: one closed connection per server, in this order.
    // The first pass runs at the next tick of the pass timer.
    void start(const QList<TimeServer>& servers);

    // Pass timer: closes and redials every connection while passes are
    // left; once they are used up, shows the failure and starts closing.
    void passTick();
    // Close timer: true at the tick the dialog should close.
    bool closeTick();

    int passesLeft() const { return m_passesLeft; }
    int closeTicksLeft() const { return m_closeTicks; }
    // "ok" once a reply has been taken; no later reply is used.
    QString tag() const { return m_tag; }
    bool passesRunning() const { return m_passesRunning; }
    bool closing() const { return m_closing; }

    // Why the clock was not set, in the words of the status line.
    static QString refusalText(const SystemTime::Outcome& outcome);

Q_SIGNALS:
    // The status line.
    void statusChanged(const QString& text);
    // The pass timer is to stop.
    void passesStopped();
    // The close timer is to start (sent once).
    void closeCountdownStarted();
    // The system clock has been set; the clock label can show the new time.
    void clockSet();

private:
    struct Connection;

    void runPass();
    void onReadyRead(Connection& connection);
    void takeReply(const QDateTime& utc);
    void onClockSet(const SystemTime::Outcome& outcome);
    void startClosing();
    void stopConnections();

    SystemTime& m_systemTime;
    std::vector<std::unique_ptr<Connection>> m_connections;
    int m_passesLeft = Passes;
    int m_closeTicks = CloseTicks;
    QString m_tag;
    bool m_passesRunning = false;
    bool m_closing = false;
};
