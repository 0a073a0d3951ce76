#pragma once

#include <QDateTime>

#include <cstdint>

// The only source of time for the program's logic, so tests can run hours of
// countdown in milliseconds.
class Clock {
public:
    virtual ~Clock() = default;

    // Local date and time now.
    virtual QDateTime now() const = 0;
    // The local time of day now, for checks made many times a second.
    virtual QTime timeOfDay() const { return now().time(); }
    // Milliseconds since the machine started, 64-bit, counting on through
    // suspend, so an uptime or a countdown never goes back or wraps.
    virtual std::int64_t bootMs() const = 0;
};
