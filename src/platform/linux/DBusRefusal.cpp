#include "platform/linux/DBusRefusal.h"

#include <QDBusError>

Refusal refusalOf(const QDBusError& error)
{
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoServer:
    case QDBusError::Disconnected:
        return Refusal::NoService;
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return Refusal::NoAnswer;
    case QDBusError::AccessDenied:
        return Refusal::NotAllowed;
    default:
        break;
    }
    // polkit's "interactive authentication required" (we never let it ask
    // for a password) is a missing right too; a block inhibitor lock is
    // another program's.
    const QString name = error.name();
    if (name == QLatin1String("org.freedesktop.DBus.Error.AuthFailed") ||
        name == QLatin1String("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"))
        return Refusal::NotAllowed;
    if (name == QLatin1String("org.freedesktop.login1.BlockedByInhibitorLock"))
        return Refusal::Blocked;
    return Refusal::Failed;
}
