#include "platform/linux/FreedesktopNotifications.h"

#include "platform/linux/NotificationBalloonText.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {
const QString kService = u"org.freedesktop.Notifications"_s;
const QString kPath = u"/org/freedesktop/Notifications"_s;

QDBusMessage serverCall(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}
} // namespace

FreedesktopNotifications::FreedesktopNotifications(const QDBusConnection& bus, int timeoutMs,
                                                   QObject* parent)
    : QObject(parent), m_bus(bus), m_timeoutMs(timeoutMs)
{
}

void FreedesktopNotifications::notify(const QString& appName, const QString& title,
                                      const QString& text, bool information, bool critical,
                                      Unserved unserved)
{
    if (!m_bus.isConnected()) {
        unserved();
        return;
    }
    NotificationBalloonText::bodyForServer(
        m_bus, m_timeoutMs, this, text,
        [this, appName, title, information, critical](const QString& body) {
            send(appName, title, body, information, critical);
        },
        std::move(unserved));
}

void FreedesktopNotifications::send(const QString& appName, const QString& title,
                                    const QString& body, bool information, bool critical)
{
    QDBusMessage call = serverCall(u"Notify"_s);
    // The icon by its name in the icon theme, where the package installs
    // ours; the desktop entry lets the desktop group our messages.
    const QString icon = information ? u"dialog-information"_s : u"lantoshut"_s;
    // Urgency as the specification numbers it: 1 normal, 2 critical. A
    // critical message stays until the user dismisses it.
    const QVariantMap hints{
        {u"desktop-entry"_s, u"lantoshut"_s},
        {u"urgency"_s, QVariant::fromValue(static_cast<uchar>(critical ? 2 : 1))}};
    call << appName << m_lastId << icon << title << body << QStringList() << hints
         << static_cast<int>(critical ? 0 : kShowMs);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, m_timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* answer) {
                answer->deleteLater();
                const QDBusPendingReply<uint> reply = *answer;
                if (reply.isValid())
                    m_lastId = reply.value();
            });
}
