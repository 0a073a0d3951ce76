#pragma once

#include <QString>

// The desktop's own notification service, for balloons when there is no
// tray to hang them on (a desktop that shows no tray icons at all).
class DesktopNotifications {
public:
    virtual ~DesktopNotifications() = default;

    // Shows `text` under `title` letter for letter, as a message of
    // `appName`; with the program's own icon, or with the information sign
    // when `information` is set. Each message replaces the last one, as a
    // balloon does. Nothing is reported when no service takes it.
    virtual void notify(const QString& appName, const QString& title, const QString& text,
                        bool information) = 0;
};

// A system where the tray is always there: balloons never come this way.
class NoDesktopNotifications final : public DesktopNotifications {
public:
    void notify(const QString&, const QString&, const QString&, bool) override {}
};
