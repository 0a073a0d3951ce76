#include "shutdown/TimedShutdown.h"

#include "app/TimeText.h"
#include "platform/Clock.h"
#include "platform/IdleTime.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

constexpr std::int32_t kWarnAt = 30;
// Ticks are asked for this long after the turn of the second, so a timer
// that fires a little early still finds the second turned.
constexpr int kTickMarginMs = 20;
// The input time is worked out from two clocks read a moment apart; moves
// smaller than this are that moment, not input.
constexpr std::int64_t kInputJitterMs = 100;

} // namespace

TimedShutdown::TimedShutdown(const Clock& clock, const IdleTime& idleTime, ModReg& reg)
    : m_clock(clock), m_idleTime(idleTime), m_reg(reg)
{
}

void TimedShutdown::arm(const ShutSchedule::Arming& arming, const QString& actionText,
                        std::int16_t style)
{
    m_seconds = arming.seconds;
    m_actionText = actionText;
    m_style = style;
    m_counting = true;
    m_watchingIdle = arming.idle;
    if (arming.idle)
        m_idleSeconds = arming.seconds;
    // Counting starts from the current whole second, as the count itself
    // was worked out from the time cut to whole seconds.
    m_baseMs = m_clock.bootMs() - m_clock.now().time().msec();
}

void TimedShutdown::cancel()
{
    m_counting = false;
    // The idle watcher has nothing left to reload; the next arming in idle
    // mode starts it again.
    m_watchingIdle = false;
}

TimedShutdown::Step TimedShutdown::tick()
{
    if (!m_counting)
        return Step::None;
    const std::int64_t elapsed = m_clock.bootMs() - m_baseMs;
    if (elapsed < 1000)
        return Step::None;
    const std::int64_t steps = elapsed / 1000;
    m_baseMs += steps * 1000;

    // Each step is one tick of the plain rule: a tick that finds 0 acts,
    // any other lowers the count by one; 31 → 30 shows the warning.
    if (m_seconds <= 0 || steps > m_seconds) {
        // Even an action that is overdue gets its full warning first.
        if (m_seconds > kWarnAt &&
            m_reg.RegReadString(Registry::LocalMachine, Key::Main, QStringLiteral("IsPromt")) ==
                QLatin1String("1")) {
            m_seconds = kWarnAt;
            return Step::Warn;
        }
        m_seconds = 0;
        m_counting = false;
        m_watchingIdle = false;
        return Step::Fire;
    }
    const std::int64_t next = m_seconds - steps;
    if (m_seconds > kWarnAt && next <= kWarnAt &&
        m_reg.RegReadString(Registry::LocalMachine, Key::Main, QStringLiteral("IsPromt")) ==
            QLatin1String("1")) {
        m_seconds = kWarnAt;
        return Step::Warn;
    }
    m_seconds = static_cast<std::int32_t>(next);
    return Step::Counted;
}

std::int32_t TimedShutdown::idleReload()
{
    const QString stored =
        m_reg.RegReadString(Registry::LocalMachine, Key::Main, QStringLiteral("FreeTime"))
            .trimmed();
    bool ok = false;
    const qlonglong seconds = stored.toLongLong(&ok);
    // A FreeTime that is not a count of seconds (edited by hand, or 0)
    // must not end the session at once: the armed idle time stands.
    if (!ok || seconds <= 0 || seconds > std::numeric_limits<std::int32_t>::max())
        return m_idleSeconds;
    return static_cast<std::int32_t>(seconds);
}

void TimedShutdown::watchIdle()
{
    if (!m_watchingIdle)
        return;
    const std::optional<std::int64_t> idle = m_idleTime.idleMs();
    if (!idle)
        return;
    const std::int64_t lastInput = m_clock.bootMs() - *idle;
    if (m_lastInputMs && std::abs(lastInput - *m_lastInputMs) <= kInputJitterMs)
        return;
    m_lastInputMs = lastInput;
    m_seconds = idleReload();
}

int TimedShutdown::msToNextTick() const
{
    const std::int64_t due = m_baseMs + 1000 + kTickMarginMs - m_clock.bootMs();
    return static_cast<int>(std::clamp<std::int64_t>(due, 1, 1000 + kTickMarginMs));
}

bool TimedShutdown::rearmAtStartup()
{
    auto read = [this](const char* name) {
        return m_reg.RegReadString(Registry::LocalMachine, Key::Shut, QLatin1String(name));
    };
    ShutSchedule::Stored stored;
    stored.op1 = read("Op1");
    stored.op2 = read("Op2");
    stored.op3 = read("Op3");
    stored.op4 = read("Op4");
    stored.time = read("Time");
    stored.txtTime = read("TxtTime");
    stored.style = read("Style");
    stored.isEveryday = read("IsEveryday");

    const ShutSchedule::StartupResult result = ShutSchedule::fromStore(
        stored, m_clock.now().time(), TimeText::bootSeconds(m_clock.bootMs()),
        m_idleTime.idleMs().has_value());
    if (result.arming)
        arm(*result.arming, result.actionText.value_or(m_actionText), result.style);
    return result.balloon;
}
