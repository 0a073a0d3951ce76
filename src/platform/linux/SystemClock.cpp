#include "platform/linux/SystemClock.h"

#include <time.h>

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

QTime SystemClock::timeOfDay() const
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    if (ts.tv_sec != m_offsetSecond) {
        m_offsetSecond = ts.tv_sec;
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
