#pragma once

#include <QString>

#include <functional>

// The desktop's own notification service. Where the desktop has one, every
// balloon goes there, so that it looks the same whether the desktop has a
// tray or not: the program's name and icon, and the urgency it deserves.
class DesktopNotifications {
public:
    using Unserved = std::function<void()>;

    virtual ~DesktopNotifications() = default;

    // Shows `text` under `title` letter for letter, as a message of
    // `appName`; with the program's own icon, or with the information sign
    // when `information` is set. A `critical` message stays until the user
    // dismisses it. Each message replaces the last one, as a balloon does.
    // `unserved` is called, at once or later from the event loop, when the
    // desktop has no service to take it.
    virtual void notify(const QString& appName, const QString& title, const QString& text,
                        bool information, bool critical, Unserved unserved) = 0;
};

// A system whose balloons are always the tray's own.
class NoDesktopNotifications final : public DesktopNotifications {
public:
    void notify(const QString&, const QString&, const QString&, bool, bool,
                Unserved unserved) override
    {
        unserved();
    }
};
