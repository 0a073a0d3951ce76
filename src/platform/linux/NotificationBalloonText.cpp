#include "platform/linux/NotificationBalloonText.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QStringList>

#include <utility>

using namespace Qt::StringLiterals;

NotificationBalloonText::NotificationBalloonText(const QDBusConnection& bus, int timeoutMs,
                                                 QObject* parent)
    : QObject(parent), m_bus(bus), m_timeoutMs(timeoutMs)
{
    // Without a session bus Qt's tray icon cannot live on it either.
    if (!m_bus.isConnected()) {
        m_trayOnBus = false;
        return;
    }
    QDBusMessage host = QDBusMessage::createMethodCall(
        u"org.kde.StatusNotifierWatcher"_s, u"/StatusNotifierWatcher"_s,
        u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    host << u"org.kde.StatusNotifierWatcher"_s << u"IsStatusNotifierHostRegistered"_s;
    await(m_bus.asyncCall(host, m_timeoutMs), this, [this](const QDBusMessage& reply) {
        // No watcher, or one without a host: Qt's icon goes to the XEmbed
        // tray and draws its balloons itself, as plain text.
        m_trayOnBus = reply.type() == QDBusMessage::ReplyMessage &&
                      qdbus_cast<QDBusVariant>(reply.arguments().value(0)).variant().toBool();
        for (const auto& waiting : std::exchange(m_waiting, {}))
            waiting();
    });
}

QString NotificationBalloonText::body(const QString& text, bool serverReadsMarkup)
{
    return serverReadsMarkup ? text.toHtmlEscaped() : text;
}

void NotificationBalloonText::prepare(const QString& text, Ready ready)
{
    if (!m_trayOnBus)
        m_waiting.push_back([this, text, ready = std::move(ready)] { prepare(text, ready); });
    else if (*m_trayOnBus)
        bodyForServer(m_bus, m_timeoutMs, this, text, std::move(ready));
    else
        ready(text);
}

void NotificationBalloonText::bodyForServer(const QDBusConnection& bus, int timeoutMs,
                                            QObject* owner, const QString& text, Ready ready,
                                            std::function<void()> noServer)
{
    const QDBusMessage capabilities = QDBusMessage::createMethodCall(
        u"org.freedesktop.Notifications"_s, u"/org/freedesktop/Notifications"_s,
        u"org.freedesktop.Notifications"_s, u"GetCapabilities"_s);
    await(bus.asyncCall(capabilities, timeoutMs), owner,
          [text, ready = std::move(ready),
           noServer = std::move(noServer)](const QDBusMessage& answer) {
              // Nobody owns the name and the bus cannot start anyone for it.
              const QString error = answer.errorName();
              if (noServer && (error == u"org.freedesktop.DBus.Error.ServiceUnknown"_s ||
                               error == u"org.freedesktop.DBus.Error.NameHasNoOwner"_s)) {
                  noServer();
                  return;
              }
              // A server that did not tell may still take the balloon. Then
              // it is escaped: an "&lt;" on the screen is better than markup
              // we did not write, or an image loaded from wherever it points.
              const bool plain =
                  answer.type() == QDBusMessage::ReplyMessage &&
                  !answer.arguments().value(0).toStringList().contains(u"body-markup"_s);
              ready(body(text, !plain));
          });
}

void NotificationBalloonText::await(const QDBusPendingCall& call, QObject* owner,
                                    std::function<void(const QDBusMessage&)> then)
{
    auto* watcher = new QDBusPendingCallWatcher(call, owner);
    connect(watcher, &QDBusPendingCallWatcher::finished, owner,
            [then = std::move(then)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                then(finished->reply());
            });
}
