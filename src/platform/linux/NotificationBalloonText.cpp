#include "platform/linux/NotificationBalloonText.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

NotificationBalloonText::NotificationBalloonText(const QDBusConnection& bus, int timeoutMs,
                                                 QObject* parent)
    : QObject(parent), m_bus(bus), m_timeoutMs(timeoutMs)
{
}

QString NotificationBalloonText::body(const QString& text, bool serverReadsMarkup)
{
    return serverReadsMarkup ? text.toHtmlEscaped() : text;
}

QString NotificationBalloonText::trayItemNamePrefix()
{
    return u"org.kde.StatusNotifierItem-%1-"_s.arg(QCoreApplication::applicationPid());
}

void NotificationBalloonText::prepare(const QString& text, Ready ready)
{
    // Without a session bus Qt's tray icon cannot live on it either.
    if (!m_bus.isConnected()) {
        ready(text);
        return;
    }
    const QDBusMessage names =
        QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                       u"org.freedesktop.DBus"_s, u"ListNames"_s);
    await(m_bus.asyncCall(names, m_timeoutMs),
          [this, text, ready = std::move(ready)](const QDBusMessage& reply) {
              if (reply.type() == QDBusMessage::ReplyMessage) {
                  const QStringList owned = reply.arguments().value(0).toStringList();
                  const QString prefix = trayItemNamePrefix();
                  // No icon of ours on the bus: Qt draws the balloon itself, as
                  // plain text.
                  if (std::none_of(owned.cbegin(), owned.cend(), [&prefix](const QString& name) {
                          return name.startsWith(prefix);
                      })) {
                      ready(text);
                      return;
                  }
              }
              QDBusMessage capabilities = QDBusMessage::createMethodCall(
                  u"org.freedesktop.Notifications"_s, u"/org/freedesktop/Notifications"_s,
                  u"org.freedesktop.Notifications"_s, u"GetCapabilities"_s);
              await(m_bus.asyncCall(capabilities, m_timeoutMs),
                    [text, ready](const QDBusMessage& answer) {
                        // A server that did not tell may still take the balloon.
                        // Then it is escaped: an "&lt;" on the screen is better
                        // than markup we did not write, or an image loaded from
                        // wherever it points.
                        const bool plain =
                            answer.type() == QDBusMessage::ReplyMessage &&
                            !answer.arguments().value(0).toStringList().contains(u"body-markup"_s);
                        ready(body(text, !plain));
                    });
          });
}

void NotificationBalloonText::await(const QDBusPendingCall& call,
                                    std::function<void(const QDBusMessage&)> then)
{
    // A child of this object: its answer is dropped when this goes.
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [then = std::move(then)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                then(finished->reply());
            });
}
