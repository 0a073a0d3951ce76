#pragma once

#include "platform/SystemTime.h"

#include <QDBusConnection>

#include <optional>

// The clock is set by systemd-timedated over the system bus, which decides
// whether this user may do so and refuses while automatic time sync is on.
class TimedatedSystemTime final : public SystemTime {
public:
    // The system bus that DBUS_SYSTEM_BUS_ADDRESS names, or the standard one.
    TimedatedSystemTime();
    // Another bus, for a test to point the real back end at.
    explicit TimedatedSystemTime(const QDBusConnection& bus);

    void setUtc(const QDateTime& utc, QObject* context, Done done) override;

private:
    std::optional<QDBusConnection> m_bus;
};
