#pragma once

#include "platform/Power.h"

#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>

class Clock;
class ModReg;

// The checker of the forbidden windows of the day. Timer1 calls tick()
// every 50 ms; each tick reads the stored windows afresh, so a window saved
// in the dialog counts from the next tick, and asks for the forced shutdown
// while the time lies inside an enabled window.
//
// The system is asked once and then left a few seconds to go down before it
// is asked again, so a request that was refused or came to nothing is
// retried without twenty requests a second. A refusal is told once each
// time the clock enters a window.
class PeriodShutdown {
public:
    static constexpr int Windows = 4;
    // How long a request is given before it is made again.
    static constexpr std::int64_t RetryMs = 5000;

    PeriodShutdown(const Clock& clock, ModReg& reg, Power& power);

    struct Outcome {
        bool enabled = false;                 // some window is ticked
        std::optional<Power::Result> refused; // a refusal the user has not heard of
    };
    Outcome tick();

    // A window covers the times strictly after its start and strictly
    // before its end, to the second; one that does not start before it
    // ends, or whose times cannot be read, covers nothing.
    static bool covers(const QString& start, const QString& end, const QTime& now);

private:
    const Clock& m_clock;
    ModReg& m_reg;
    Power& m_power;
    // Boot-clock milliseconds of the last request while inside a window.
    std::optional<std::int64_t> m_askedAtMs;
    bool m_told = false;
};
