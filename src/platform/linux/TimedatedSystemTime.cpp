#include "platform/linux/TimedatedSystemTime.h"

#include "platform/linux/DBusRefusal.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>

namespace {

// timedated answers at once when it need not ask for a password; a hung
// bus must still not keep the user waiting for long.
constexpr int CallTimeoutMs = 10000;

QString reasonOf(const QDBusError& error)
{
    if (!error.message().isEmpty())
        return error.message();
    if (!error.name().isEmpty())
        return error.name();
    return QStringLiteral("D-Bus error");
}

} // namespace

TimedatedSystemTime::TimedatedSystemTime() = default;

TimedatedSystemTime::TimedatedSystemTime(const QDBusConnection& bus) : m_bus(bus) {}

void TimedatedSystemTime::setUtc(const QDateTime& utc, QObject* context, Done done)
{
    const QDBusConnection bus = m_bus ? *m_bus : QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        const QString reason = reasonOf(bus.lastError());
        QMetaObject::invokeMethod(
            context,
            [done, reason] {
                done({false, reason, Refusal::NoService});
            },
            Qt::QueuedConnection);
        return;
    }

    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTime"));
    // Microseconds since the epoch, absolute (not relative), and no password
    // prompt: a refusal comes back as an error we can show.
    call << static_cast<qlonglong>(utc.toMSecsSinceEpoch() * 1000) << false << false;

    // The watcher belongs to the context, so a closed dialog never hears
    // the answer.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, CallTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [done](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         const QDBusPendingReply<> reply = *finished;
                         if (reply.isError())
                             done({false, reasonOf(reply.error()), refusalOf(reply.error())});
                         else
                             done({true, {}});
                     });
}
