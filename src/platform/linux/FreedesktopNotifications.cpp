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
                                      const QString& text, bool information)
{
    if (!m_bus.isConnected())
        return;
    NotificationBalloonText::bodyForServer(
        m_bus, m_timeoutMs, this, text, [this, appName, title, information](const QString& body) {
            send(appName, title, body, information);
        });
}

void FreedesktopNotifications::send(const QString& appName, const QString& title,
                                    const QString& body, bool information)
{
    QDBusMessage call = serverCall(u"Notify"_s);
    // The icon by its name in the icon theme, where the package installs
    // ours; the desktop entry lets the desktop group our messages.
    const QString icon = information ? u"dialog-information"_s : u"lantoshut"_s;
    const QVariantMap hints{{u"desktop-entry"_s, u"lantoshut"_s}};
    call << appName << m_lastId << icon << title << body << QStringList() << hints
         << static_cast<int>(kShowMs);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, m_timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* answer) {
                answer->deleteLater();
                const QDBusPendingReply<uint> reply = *answer;
                if (reply.isValid())
                    m_lastId = reply.value();
            });
}
