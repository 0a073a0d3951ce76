#pragma once

#include "platform/DesktopNotifications.h"

#include <QDBusConnection>
#include <QObject>

// Messages through the freedesktop notification server on the session bus
// (org.freedesktop.Notifications). A server that lists "body-markup" reads
// the body as markup, so there the body is escaped (see
// NotificationBalloonText); whether it does is asked for each message,
// since the server may have been replaced since the last one.
class FreedesktopNotifications final : public QObject, public DesktopNotifications {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 2000;
    // As long as a balloon stays on Windows.
    static constexpr int kShowMs = 10000;

    explicit FreedesktopNotifications(const QDBusConnection& bus, int timeoutMs = kTimeoutMs,
                                      QObject* parent = nullptr);

    void notify(const QString& appName, const QString& title, const QString& text, bool information,
                bool critical, Unserved unserved) override;

private:
    void send(const QString& appName, const QString& title, const QString& body, bool information,
              bool critical);

    QDBusConnection m_bus;
    int m_timeoutMs;
    // The server's number of the last message, which the next one replaces.
    uint m_lastId = 0;
};
