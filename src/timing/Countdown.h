#pragma once

#include <QTime>

#include <cstdint>
#include <optional>

class Clock;

// A count of whole seconds that a one-second timer of a timed service lowers
// (ShutSeconds, PromtSeconds, RunSeconds). It follows the boot clock, not
// the number of ticks: a tick that comes late, or the first tick after a
// suspend, takes off every whole second that has passed, so nothing is done
// late. Ticks fall just after the turn of the wall-clock second, with the
// clock on the panel.
class Countdown {
public:
    explicit Countdown(const Clock& clock);

    // What a tick did.
    enum class Step {
        None,    // not counting, or the second has not turned yet
        Counted, // the count went down: show it
        Fire,    // a tick found 0: stopped; do what was counted down to
    };

    std::int32_t seconds() const { return m_seconds; }
    bool running() const { return m_running; }

    // A new count replaces whatever ran. It starts from the current whole
    // second, as counts are worked out from times cut to whole seconds.
    void start(std::int32_t seconds);
    // Stops counting; the count stays as it is.
    void stop() { m_running = false; }
    // Milliseconds since the last whole second counted: how far into the
    // current second the count is, for a pause that must not lose it.
    std::int64_t msIntoSecond() const;
    // Goes on counting as if `ms` of the current second had already passed,
    // so a pause takes away neither more nor less than it lasted.
    void resumeInto(std::int64_t ms);
    // A new count without moving the second it counts from.
    void setSeconds(std::int32_t seconds) { m_seconds = seconds; }

    // The whole seconds that have passed since the last one taken, 0 while
    // the second has not turned (or when not counting). Each is one tick of
    // the plain rule.
    std::int64_t takeElapsed();

    // The plain rule over the seconds passed: a tick that finds the count
    // above 0 lowers it, the first tick that finds 0 fires. So a count of N
    // fires on tick N + 1, one tick after it shows 0.
    Step tick();

    // Milliseconds until the next tick is due (just after the turn of the
    // second), for the timer's interval.
    int msToNextTick() const;
    // The same for a timer that keeps step with this count without taking
    // its seconds: a turn that has come but waits to be taken is not due
    // again, the one after it is.
    int msToNextTurn() const;

private:
    const Clock& m_clock;
    std::int32_t m_seconds = 0;
    bool m_running = false;
    // Boot-clock milliseconds of the last whole second counted.
    std::int64_t m_baseMs = 0;
};

// Whole seconds from now to the time of day `at` (both cut to whole
// seconds): today, nothing when `at` is not later than now.
std::optional<std::int32_t> secondsUntilToday(const QTime& now, const QTime& at);
// The same time of day tomorrow: from 1 second up to two days less one
// second away; the current second itself gives exactly one day.
std::int32_t secondsUntilTomorrow(const QTime& now, const QTime& at);
