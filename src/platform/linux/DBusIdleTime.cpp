#include "platform/linux/DBusIdleTime.h"

#include "platform/Clock.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMetaType>

#include <algorithm>

namespace {
// The idle watcher looks every second, so a reply older than this means
// the desktop has stopped answering: better no idle time than a made-up one.
constexpr std::int64_t kFreshMs = 3000;
// After a look waited in vain, looks answer "cannot tell" at once for this
// long, so a hung desktop costs the program one short wait, not one a second.
constexpr std::int64_t kRetryWaitMs = 10000;
// A background question left unanswered this long is given up.
constexpr int kBackgroundTimeoutMs = 2000;
// Clock readings a moment apart; see take().
constexpr std::int64_t kSlackMs = 50;
} // namespace

DBusIdleTime::Service DBusIdleTime::mutterIdleMonitor()
{
    return {QStringLiteral("org.gnome.Mutter.IdleMonitor"),
            QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
            QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("GetIdletime"), 1};
}

DBusIdleTime::Service DBusIdleTime::freedesktopScreenSaver()
{
    return {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("GetSessionIdleTime"), 1};
}

DBusIdleTime::DBusIdleTime(Service service, const QDBusConnection& bus, const Clock& clock,
                           QObject* parent)
    : QObject(parent), m_service(std::move(service)), m_bus(bus), m_clock(clock)
{
}

QDBusMessage DBusIdleTime::request() const
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_service.name, m_service.path,
                                                       m_service.interface, m_service.method);
    // Asking must never start a service: a desktop that does not run its
    // idle monitor already does not have one.
    call.setAutoStartService(false);
    return call;
}

bool DBusIdleTime::take(const QDBusMessage& reply, std::int64_t askedAtMs) const
{
    const auto forget = [this] {
        m_lastInputMs.reset();
        return false;
    };
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return forget();
    const QVariant value = reply.arguments().constFirst();
    std::int64_t count = 0;
    switch (value.metaType().id()) {
    case QMetaType::UInt:
        count = value.toUInt();
        break;
    case QMetaType::ULongLong:
        // Beyond any real idle time; keeps the sums below from overflowing.
        count = static_cast<std::int64_t>(
            std::min<qulonglong>(value.toULongLong(), qulonglong{1} << 53));
        break;
    default:
        return forget();
    }
    const std::int64_t now = m_clock.bootMs();
    // The desktop measured the idle time somewhere between the question
    // and now, so the last input lies in a span as long as that wait. A
    // busy machine makes the wait vary from one question to the next; an
    // estimate within the span of the last one is that same input, and
    // moving it would look like new input to the idle watcher.
    const std::int64_t estimate = now - count * m_service.msPerUnit;
    if (!m_lastInputMs || estimate < *m_lastInputMs - kSlackMs ||
        estimate > *m_lastInputMs + (now - askedAtMs) + kSlackMs)
        m_lastInputMs = estimate;
    m_repliedAtMs = now;
    m_waitFailedAtMs.reset();
    return true;
}

bool DBusIdleTime::probe(int timeoutMs)
{
    const std::int64_t askedAt = m_clock.bootMs();
    if (take(m_bus.call(request(), QDBus::Block, timeoutMs), askedAt))
        return true;
    m_waitFailedAtMs = m_clock.bootMs();
    return false;
}

void DBusIdleTime::askInBackground() const
{
    if (m_asking || !m_bus.isConnected())
        return;
    m_asking = true;
    const std::int64_t askedAt = m_clock.bootMs();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(request(), kBackgroundTimeoutMs),
                                                const_cast<DBusIdleTime*>(this));
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, askedAt](QDBusPendingCallWatcher* w) {
                m_asking = false;
                take(w->reply(), askedAt);
                w->deleteLater();
            });
}

std::optional<std::int64_t> DBusIdleTime::idleMs() const
{
    const std::int64_t now = m_clock.bootMs();
    const bool fresh = m_lastInputMs && now - m_repliedAtMs <= kFreshMs;
    if (!fresh && !m_asking && (!m_waitFailedAtMs || now - *m_waitFailedAtMs >= kRetryWaitMs)) {
        if (!take(m_bus.call(request(), QDBus::Block, kWaitMs), now))
            m_waitFailedAtMs = m_clock.bootMs();
    } else {
        askInBackground();
    }
    if (!m_lastInputMs || m_clock.bootMs() - m_repliedAtMs > kFreshMs)
        return std::nullopt;
    // The reply told how long ago the last input was; that input has only
    // grown older since.
    return std::max<std::int64_t>(0, m_clock.bootMs() - *m_lastInputMs);
}
