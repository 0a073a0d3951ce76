#pragma once

#include "shutdown/ShutSchedule.h"
#include "timing/Countdown.h"

#include <QString>

#include <cstdint>
#include <optional>

class Clock;
class IdleTime;
class ModReg;

// The countdown of the timed power action. ShutdownService's TmrShut and
// TmrFree call tick() and watchIdle(); this class holds the shared state
// (ShutSeconds, ShutActionText, ShutStyle) and decides when to warn and
// when to act, so a test can run hours of countdown with a FakeClock. The
// count follows the boot clock (see Countdown), so the action is never late.
class TimedShutdown {
public:
    TimedShutdown(const Clock& clock, const IdleTime& idleTime, ModReg& reg);

    // What a tick of TmrShut did.
    enum class Step {
        None,    // not counting, or the second has not turned yet
        Counted, // ShutSeconds went down: show it
        Warn,    // went down to 30 with the warning on: show the card too
        Fire,    // reached the end: stopped; run the action of ShutStyle
    };

    std::int32_t ShutSeconds() const { return m_count.seconds(); }
    const QString& ShutActionText() const { return m_actionText; }
    std::int16_t ShutStyle() const { return m_style; }

    // Whether TmrShut and TmrFree should run.
    bool counting() const { return m_count.running(); }
    bool watchingIdle() const { return m_watchingIdle; }

    // A new countdown replaces whatever ran.
    void arm(const ShutSchedule::Arming& arming, const QString& actionText, std::int16_t style);
    // Stops the countdown; ShutSeconds and the store stay as they are.
    void cancel();

    Step tick();
    // Input since the last look puts the count back to the full idle time.
    void watchIdle();

    // Milliseconds until the next tick is due (just after the turn of the
    // second), for TmrShut's interval.
    int msToNextTick() const { return m_count.msToNextTick(); }
    // For TmrFree's interval: the same turn of the second as TmrShut, but
    // never the one TmrShut has still to take, so the watcher that happens
    // to tick first does not tick again at once.
    int msToNextWatch() const { return m_count.msToNextTurn(); }

    // Reads the stored daily schedule and arms it. True when a daily
    // schedule is stored (the balloon is due even when nothing is armed).
    bool rearmAtStartup();

private:
    std::int32_t idleReload();

    const Clock& m_clock;
    const IdleTime& m_idleTime;
    ModReg& m_reg;

    Countdown m_count;
    QString m_actionText;
    std::int16_t m_style = 0;
    bool m_watchingIdle = false;

    // The full idle count of the armed schedule, when FreeTime is unusable.
    std::int32_t m_idleSeconds = 0;
    // Boot-clock milliseconds of the last input seen; nothing before the
    // first look, so the first look reloads the count.
    std::optional<std::int64_t> m_lastInputMs;
};
