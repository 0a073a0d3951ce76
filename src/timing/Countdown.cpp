/*
 * Keeps a whole-second count tied to the boot clock. start anchors it to the boot time of the
 * latest wall-clock second turn, takeElapsed moves that anchor on by the whole seconds passed, and
 * tick or an owner applies them to the count. msToNextTick and msToNextTurn derive timer intervals
 * from the same anchor, and two free helpers turn times of day into second counts.
 */
#include "timing/Countdown.h"

#include "platform/Clock.h"

#include <algorithm>

namespace {

// Ticks are asked for this long after the turn of the second, so a timer
// that fires a little early still finds the second turned.
constexpr int kTickMarginMs = 20;
constexpr std::int32_t kDay = 86400;

std::int32_t secondsOf(const QTime& t)
{
    return t.hour() * 3600 + t.minute() * 60 + t.second();
}

} // namespace

Countdown::Countdown(const Clock& clock) : m_clock(clock) {}

void Countdown::start(std::int32_t seconds)
{
    m_seconds = seconds;
    m_running = true;
    // Taking off the wall clock's milliseconds sets the anchor at the second's turn: bootMs 10450
    // with msec 450 gives 10000, so the first step is at 11000.
    m_baseMs = m_clock.bootMs() - m_clock.now().time().msec();
}

std::int64_t Countdown::msIntoSecond() const
{
    return m_clock.bootMs() - m_baseMs;
}

void Countdown::resumeInto(std::int64_t ms)
{
    m_running = true;
    m_baseMs = m_clock.bootMs() - std::max<std::int64_t>(ms, 0);
}

std::int64_t Countdown::takeElapsed()
{
    if (!m_running)
        return 0;
    const std::int64_t elapsed = m_clock.bootMs() - m_baseMs;
    if (elapsed < 1000)
        return 0;
    const std::int64_t steps = elapsed / 1000;
    // Only whole seconds move the anchor, and the rest carries over: elapsed 2300 gives 2 steps,
    // the anchor moves 2000 and 300 ms stay.
    m_baseMs += steps * 1000;
    return steps;
}

Countdown::Step Countdown::tick()
{
    const std::int64_t steps = takeElapsed();
    if (steps == 0)
        return Step::None;
    // A count of 3 with 5 steps passed fires at once rather than going below zero.
    if (m_seconds <= 0 || steps > m_seconds) {
        m_seconds = 0;
        m_running = false;
        return Step::Fire;
    }
    m_seconds -= static_cast<std::int32_t>(steps);
    return Step::Counted;
}

int Countdown::msToNextTick() const
{
    const std::int64_t due = m_baseMs + 1000 + kTickMarginMs - m_clock.bootMs();
    return static_cast<int>(std::clamp<std::int64_t>(due, 1, 1000 + kTickMarginMs));
}

int Countdown::msToNextTurn() const
{
    std::int64_t due = m_baseMs + 1000 + kTickMarginMs - m_clock.bootMs();
    // A turn already due but not yet taken is skipped: due 20 becomes 1020, and due -1500 gains
    // 2000 and becomes 500.
    if (due <= kTickMarginMs)
        due += ((kTickMarginMs - due) / 1000 + 1) * 1000;
    return static_cast<int>(std::clamp<std::int64_t>(due, 1, 1000 + kTickMarginMs));
}

std::optional<std::int32_t> secondsUntilToday(const QTime& now, const QTime& at)
{
    const std::int32_t d = secondsOf(at) - secondsOf(now);
    if (d <= 0)
        return std::nullopt;
    return d;
}

std::int32_t secondsUntilTomorrow(const QTime& now, const QTime& at)
{
    // For example, now 23:00:00 and at 01:00:00 give 86400 + 3600 - 82800 = 7200.
    return kDay + secondsOf(at) - secondsOf(now);
}
