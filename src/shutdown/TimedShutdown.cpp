#include "shutdown/TimedShutdown.h"

#include "platform/Clock.h"
#include "platform/IdleTime.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "timing/TimeText.h"

#include <cstdlib>
#include <limits>

namespace {

constexpr std::int32_t kWarnAt = 30;
// The input time is worked out from two clocks read a moment apart; moves
// smaller than this are that moment, not input.
constexpr std::int64_t kInputJitterMs = 100;

} // namespace

TimedShutdown::TimedShutdown(const Clock& clock, const IdleTime& idleTime, ModReg& reg)
    : m_clock(clock), m_idleTime(idleTime), m_reg(reg), m_count(clock)
{
}

void TimedShutdown::arm(const ShutSchedule::Arming& arming, const QString& actionText,
                        std::int16_t style)
{
    m_count.start(arming.seconds);
    m_actionText = actionText;
    m_style = style;
    m_watchingIdle = arming.idle;
    if (arming.idle)
        m_idleSeconds = arming.seconds;
}

void TimedShutdown::cancel()
{
    m_count.stop();
    // The idle watcher has nothing left to reload; the next arming in idle
    // mode starts it again.
    m_watchingIdle = false;
}

TimedShutdown::Step TimedShutdown::tick()
{
    const std::int64_t steps = m_count.takeElapsed();
    if (steps == 0)
        return Step::None;

    // Each step is one tick of the plain rule: a tick that finds 0 acts,
    // any other lowers the count by one; 31 → 30 shows the warning.
    const std::int32_t seconds = m_count.seconds();
    const bool fires = seconds <= 0 || steps > seconds;
    // Even an action that is overdue gets its full warning first.
    if (seconds > kWarnAt && (fires || seconds - steps <= kWarnAt) &&
        m_reg.RegReadString(Registry::LocalMachine, Key::Main, QStringLiteral("IsPromt")) ==
            QLatin1String("1")) {
        m_count.setSeconds(kWarnAt);
        return Step::Warn;
    }
    if (fires) {
        m_count.setSeconds(0);
        m_count.stop();
        m_watchingIdle = false;
        return Step::Fire;
    }
    m_count.setSeconds(static_cast<std::int32_t>(seconds - steps));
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
    m_count.setSeconds(idleReload());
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
