#include "platform/linux/SystemClock.h"

#include <atomic>
#include <time.h>

namespace {
// Counts the zone changes seen, so that a clock's offset can tell it is
// from before one of them.
std::atomic<int> zoneChanges{0};
} // namespace

void SystemClock::zoneMayHaveChanged()
{
    ++zoneChanges;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

QTime SystemClock::timeOfDay() const
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const int zone = zoneChanges.load(std::memory_order_relaxed);
    if (ts.tv_sec != m_offsetSecond || zone != m_offsetZone) {
        m_offsetSecond = ts.tv_sec;
        m_offsetZone = zone;
        m_offsetSeconds = QDateTime::currentDateTime().offsetFromUtc();
    }
    constexpr std::int64_t day = 24 * 3600;
    const std::int64_t local = static_cast<std::int64_t>(ts.tv_sec) + m_offsetSeconds;
    const auto second = static_cast<int>(((local % day) + day) % day);
    return QTime::fromMSecsSinceStartOfDay(second * 1000 + static_cast<int>(ts.tv_nsec / 1000000));
}

std::int64_t SystemClock::bootMs() const
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
