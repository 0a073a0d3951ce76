#include "platform/linux/LogindPower.h"

#include "platform/linux/DBusRefusal.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QObject>

#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kConnectionName = QStringLiteral("lantoshut-power");

// logind answers at once (it does not wait for the shutdown), so a bus that
// takes longer than this is not going to do it.
constexpr int kTimeoutMs = 10000;

Power::Result refusedBy(const QDBusError& error)
{
    Power::Result result;
    result.detail = error.message().isEmpty() ? error.name() : error.message();
    result.refusal = refusalOf(error);
    return result;
}

Power::Result fromReply(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ErrorMessage)
        return refusedBy(QDBusError(reply));
    return {};
}

bool failed(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ErrorMessage || reply.arguments().isEmpty();
}

void answerLater(QObject* context, const Power::Done& done, const Power::Result& result)
{
    QMetaObject::invokeMethod(
        context, [done, result] { done(result); }, Qt::QueuedConnection);
}

// One request of an action, which may take several calls to logind. The
// UI thread never waits for logind: each call's reply, an error one too,
// comes back through the event loop.
struct Request {
    QDBusConnection bus;
    QObject* context;
    Power::Done done;

    void call(const QString& path, const QString& interface, const QString& method,
              const QVariantList& args, std::function<void(const QDBusMessage&)> next) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
        message.setArguments(args);
        // Never a password prompt: a timed action runs while nobody watches.
        message.setInteractiveAuthorizationAllowed(false);
        // The watcher belongs to the context, so once that is gone nobody
        // hears the answer. The lambda holds on to the connection: one
        // dropped by another request meanwhile still brings this reply.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, kTimeoutMs), context);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                         [bus = bus, next = std::move(next)](QDBusPendingCallWatcher* finished) {
                             finished->deleteLater();
                             next(finished->reply());
                         });
    }

    void callManager(const QString& method, const QVariantList& args) const
    {
        call(kManagerPath, kManager, method, args,
             [done = done](const QDBusMessage& reply) { done(fromReply(reply)); });
    }

    // Our own session: the one this process runs in.
    void terminateOwnSession() const
    {
        const Request self = *this;
        call(kManagerPath, kManager, QStringLiteral("GetSessionByPID"),
             {QVariant::fromValue(static_cast<uint>(::getpid()))},
             [self](const QDBusMessage& byPid) {
                 if (byPid.type() != QDBusMessage::ErrorMessage) {
                     self.terminateSession(byPid);
                     return;
                 }
                 // Desktops that start autostart programs as user services
                 // put them outside the session's processes; "auto" is then
                 // the session of the user's display.
                 self.call(kManagerPath, kManager, QStringLiteral("GetSession"),
                           {QStringLiteral("auto")}, [self, byPid](const QDBusMessage& automatic) {
                               self.terminateSession(automatic.type() == QDBusMessage::ErrorMessage
                                                         ? byPid
                                                         : automatic);
                           });
             });
    }

    // TerminateSession takes the session's id, which its object carries.
    void terminateSession(const QDBusMessage& session) const
    {
        if (failed(session)) {
            done(refusedBy(QDBusError(session)));
            return;
        }
        const QString path =
            qvariant_cast<QDBusObjectPath>(session.arguments().constFirst()).path();
        const Request self = *this;
        call(path, kProperties, QStringLiteral("Get"), {kSession, QStringLiteral("Id")},
             [self](const QDBusMessage& idReply) {
                 if (failed(idReply)) {
                     self.done(refusedBy(QDBusError(idReply)));
                     return;
                 }
                 const QString id = qvariant_cast<QDBusVariant>(idReply.arguments().constFirst())
                                        .variant()
                                        .toString();
                 self.callManager(QStringLiteral("TerminateSession"), {id});
             });
    }
};

} // namespace

void LogindPower::exitWindows(std::uint32_t flags, QObject* context, Done done)
{
    // Connected on demand and dropped when logind could not be reached, so
    // a bus that was away (restarted, not up yet) is found again on the
    // next try.
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SystemBus, kConnectionName);
    if (!bus.isConnected()) {
        const Result result{Refusal::NoService, bus.lastError().message()};
        QDBusConnection::disconnectFromBus(kConnectionName);
        answerLater(context, done, result);
        return;
    }

    const Request request{bus, context, [done = std::move(done)](const Result& result) {
                              if (result.refusal == Refusal::NoService)
                                  QDBusConnection::disconnectFromBus(kConnectionName);
                              done(result);
                          }};
    switch (flags & ~std::uint32_t{Force}) {
    case Shutdown:
        request.callManager(QStringLiteral("PowerOff"), {false});
        break;
    case Reboot:
        request.callManager(QStringLiteral("Reboot"), {false});
        break;
    case Logoff:
        request.terminateOwnSession();
        break;
    default:
        answerLater(context, request.done,
                    {Refusal::Failed, QStringLiteral("unknown action %1").arg(flags)});
        break;
    }
}
