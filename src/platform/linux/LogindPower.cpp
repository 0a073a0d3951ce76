#include "platform/linux/LogindPower.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kConnectionName = QStringLiteral("lantoshut-power");

// logind answers at once (it does not wait for the shutdown), so a bus that
// takes longer than this is not going to do it.
constexpr int kTimeoutMs = 10000;

Power::Result refusedBy(const QDBusError& error)
{
    Power::Result result;
    result.detail = error.message().isEmpty() ? error.name() : error.message();
    const QString name = error.name();
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoServer:
    case QDBusError::NoReply:
    case QDBusError::Disconnected:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        result.refusal = Power::Refusal::NoService;
        break;
    default:
        // polkit's "interactive authentication required", logind's own
        // errors ("operation inhibited", "no session") and a bus that
        // refuses the call all mean: not allowed now.
        result.refusal =
            error.type() == QDBusError::AccessDenied ||
                    name == QLatin1String("org.freedesktop.DBus.Error.AuthFailed") ||
                    name == QLatin1String(
                                "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired") ||
                    name.startsWith(QLatin1String("org.freedesktop.login1."))
                ? Power::Refusal::NotAllowed
                : Power::Refusal::Failed;
        break;
    }
    return result;
}

QDBusMessage call(QDBusConnection& bus, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(args);
    // Never a password prompt: a timed action runs while nobody watches.
    message.setInteractiveAuthorizationAllowed(false);
    return bus.call(message, QDBus::Block, kTimeoutMs);
}

Power::Result fromReply(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ErrorMessage)
        return refusedBy(QDBusError(reply));
    return {};
}

// Our own session: the one this process runs in.
Power::Result terminateOwnSession(QDBusConnection& bus)
{
    QDBusMessage byPid = call(bus, kManagerPath, kManager, QStringLiteral("GetSessionByPID"),
                              {QVariant::fromValue(static_cast<uint>(::getpid()))});
    if (byPid.type() == QDBusMessage::ErrorMessage) {
        // Desktops that start autostart programs as user services put them
        // outside the session's processes; "auto" is then the session of
        // the user's display.
        const QDBusMessage automatic = call(bus, kManagerPath, kManager,
                                            QStringLiteral("GetSession"), {QStringLiteral("auto")});
        if (automatic.type() != QDBusMessage::ErrorMessage)
            byPid = automatic;
    }
    if (byPid.type() == QDBusMessage::ErrorMessage || byPid.arguments().isEmpty())
        return refusedBy(QDBusError(byPid));
    const QString sessionPath =
        qvariant_cast<QDBusObjectPath>(byPid.arguments().constFirst()).path();

    const QDBusMessage idReply =
        call(bus, sessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("Get"), {kSession, QStringLiteral("Id")});
    if (idReply.type() == QDBusMessage::ErrorMessage || idReply.arguments().isEmpty())
        return refusedBy(QDBusError(idReply));
    const QString id =
        qvariant_cast<QDBusVariant>(idReply.arguments().constFirst()).variant().toString();

    return fromReply(call(bus, kManagerPath, kManager, QStringLiteral("TerminateSession"), {id}));
}

} // namespace

Power::Result LogindPower::exitWindows(std::uint32_t flags)
{
    // Connected on demand and dropped on failure, so a bus that was away
    // (restarted, not up yet) is found again on the next try.
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SystemBus, kConnectionName);
    if (!bus.isConnected()) {
        Result result{Refusal::NoService, bus.lastError().message()};
        QDBusConnection::disconnectFromBus(kConnectionName);
        return result;
    }

    Result result;
    switch (flags & ~std::uint32_t{Force}) {
    case Shutdown:
        result = fromReply(call(bus, kManagerPath, kManager, QStringLiteral("PowerOff"), {false}));
        break;
    case Reboot:
        result = fromReply(call(bus, kManagerPath, kManager, QStringLiteral("Reboot"), {false}));
        break;
    case Logoff:
        result = terminateOwnSession(bus);
        break;
    default:
        result = {Refusal::Failed, QStringLiteral("unknown action %1").arg(flags)};
        break;
    }
    if (result.refusal == Refusal::NoService)
        QDBusConnection::disconnectFromBus(kConnectionName);
    return result;
}
