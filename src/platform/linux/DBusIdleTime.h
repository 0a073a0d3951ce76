#pragma once

#include "platform/IdleTime.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

class Clock;
class QDBusMessage;

// Idle time from the desktop's own idle monitor on the session bus, where
// a Wayland desktop keeps it (the X server under XWayland sees only the
// input that goes to X programs).
//
// A look never waits long for the desktop: it answers from the last reply,
// carried forward by the time gone since, and asks again in the background.
// Only when no fresh reply is at hand (the first look, or after a pause of
// the idle watcher) does it wait, and then for a short time-out at most;
// a desktop that did not answer that is not waited for again for a while.
class DBusIdleTime final : public QObject, public IdleTime {
    Q_OBJECT
public:
    // Where a desktop serves its idle time and in which unit.
    struct Service {
        QString name;
        QString path;
        QString interface;
        QString method;
        // Milliseconds per unit of the answer.
        std::int64_t msPerUnit = 1;
    };
    // GNOME's compositor: GetIdletime answers milliseconds (a 64-bit
    // count).
    static Service mutterIdleMonitor();
    // KDE's session (and others) on the freedesktop screen-saver name:
    // GetSessionIdleTime answers milliseconds (a 32-bit count), though the
    // old freedesktop draft said seconds; KDE answers from its own idle
    // timer, which counts milliseconds. Plasma's Wayland session may refuse
    // the call as not supported; then this service is not taken.
    static Service freedesktopScreenSaver();

    // How long a look may wait for the desktop, and the start-up probe.
    static constexpr int kWaitMs = 250;

    DBusIdleTime(Service service, const QDBusConnection& bus, const Clock& clock,
                 QObject* parent = nullptr);

    // Asks once and waits at most timeoutMs: true when the desktop answered
    // with an idle time, which the next look then starts from.
    bool probe(int timeoutMs = kWaitMs);

    std::optional<std::int64_t> idleMs() const override;

private:
    QDBusMessage request() const;
    // Keeps the idle time of a reply to a question asked at askedAtMs; false
    // (and forgets the old one) when the reply is an error or has no count.
    bool take(const QDBusMessage& reply, std::int64_t askedAtMs) const;
    void askInBackground() const;

    Service m_service;
    QDBusConnection m_bus;
    const Clock& m_clock;

    // Boot-clock milliseconds of the last input, as the last reply had it,
    // and when that reply came.
    mutable std::optional<std::int64_t> m_lastInputMs;
    mutable std::int64_t m_repliedAtMs = 0;
    mutable bool m_asking = false;
    // When a look last waited in vain.
    mutable std::optional<std::int64_t> m_waitFailedAtMs;
};
