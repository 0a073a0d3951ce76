#pragma once

#include "timing/Countdown.h"

#include <QString>

#include <cstdint>

class Clock;
class ModReg;

// The countdown of the timed reminder (PromtSeconds) and what it reads of
// its stored values. ReminderService's TmrPromt calls tick(); at Fire the
// service hands message() on for the card.
class TimedReminder {
public:
    // "EveryDay": how often the reminder comes.
    static inline const QString Once = QStringLiteral("1");
    static inline const QString Daily = QStringLiteral("2");

    TimedReminder(const Clock& clock, ModReg& reg);

    std::int32_t PromtSeconds() const { return m_count.seconds(); }
    bool counting() const { return m_count.running(); }

    // A new countdown replaces whatever ran.
    void arm(std::int32_t seconds) { m_count.start(seconds); }
    // Stops the countdown; the stored reminder stays.
    void cancel() { m_count.stop(); }
    Countdown::Step tick() { return m_count.tick(); }
    int msToNextTick() const { return m_count.msToNextTick(); }

    // A stored daily reminder whose time of day is still ahead today is
    // armed again; one whose time has passed waits for the next start, a
    // once-only one never comes back. True when one was armed.
    bool rearmAtStartup();

    // The message as stored now, read when the reminder is due.
    QString message();

private:
    const Clock& m_clock;
    ModReg& m_reg;
    Countdown m_count;
};
