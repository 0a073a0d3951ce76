#include "period/PeriodShutdown.h"

#include "platform/Clock.h"
#include "power/SHutDown.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "settings/StoredTime.h"

#include <algorithm>
#include <array>

namespace {

int secondsOf(const QTime& t)
{
    return t.hour() * 3600 + t.minute() * 60 + t.second();
}

// The stored names in the order they are read.
struct Names {
    std::array<QString, PeriodShutdown::Windows> check, start, end;
    Names()
    {
        for (int n = 0; n < PeriodShutdown::Windows; ++n) {
            check[n] = QStringLiteral("check%1").arg(n + 1);
            start[n] = QStringLiteral("Start%1").arg(n + 1);
            end[n] = QStringLiteral("End%1").arg(n + 1);
        }
    }
};

} // namespace

PeriodShutdown::PeriodShutdown(const Clock& clock, ModReg& reg, Power& power, QObject* parent)
    : QObject(parent), m_clock(clock), m_reg(reg), m_power(power)
{
}

bool PeriodShutdown::covers(const QString& start, const QString& end, const QTime& now)
{
    const std::optional<QTime> from = StoredTime::timeOfDay(start);
    const std::optional<QTime> to = StoredTime::timeOfDay(end);
    if (!from || !to)
        return false;
    const int t = secondsOf(now);
    return t - secondsOf(*from) > 0 && secondsOf(*to) - t > 0;
}

PeriodShutdown::Outcome PeriodShutdown::tick()
{
    static const Names names;
    const QTime now = m_clock.timeOfDay();
    // One read transaction and one look-up of the key for the whole tick.
    const Registry::ReadGroup reads(m_reg.registry());
    auto read = [this](const QString& name) {
        return m_reg.RegReadString(Registry::LocalMachine, Key::Part, name);
    };
    // The times of a window that is not ticked are never used, so they are
    // not read: an app without forbidden windows reads four values a tick.
    std::array<bool, Windows> ticked{};
    for (int n = 0; n < Windows; ++n)
        ticked[n] = read(names.check[n]) == Stored::Ticked;
    Outcome outcome;
    bool inside = false;
    const int nowMsOfDay = now.msecsSinceStartOfDay();
    // The decision turns where the second of the day becomes the first one
    // after a start, or an end. At that second itself the tick has turned
    // already: the next time is a day later.
    auto until = [&](int second) {
        const std::int64_t ms = (std::int64_t(second) * 1000 - nowMsOfDay + DayMs) % DayMs;
        const std::int64_t wait = ms == 0 ? DayMs : ms;
        outcome.steadyMs = outcome.steadyMs ? std::min(*outcome.steadyMs, wait) : wait;
    };
    for (int n = 0; n < Windows; ++n) {
        if (!ticked[n])
            continue;
        outcome.enabled = true;
        const QString start = read(names.start[n]);
        const QString end = read(names.end[n]);
        inside = covers(start, end, now) || inside;
        const std::optional<QTime> from = StoredTime::timeOfDay(start);
        const std::optional<QTime> to = StoredTime::timeOfDay(end);
        if (from && to && secondsOf(*to) - secondsOf(*from) >= 2) {
            until(secondsOf(*from) + 1);
            until(secondsOf(*to));
        }
    }
    if (!inside) {
        // Out of every window: the next entry asks at once.
        m_askedAtMs.reset();
        return outcome;
    }

    const std::int64_t nowMs = m_clock.bootMs();
    if (m_askedAtMs && nowMs - *m_askedAtMs < RetryMs) {
        const std::int64_t again = RetryMs - (nowMs - *m_askedAtMs);
        outcome.steadyMs = std::min(*outcome.steadyMs, again);
        return outcome;
    }
    if (!m_askedAtMs)
        ++m_stay;
    m_askedAtMs = nowMs;
    outcome.steadyMs = std::min(*outcome.steadyMs, RetryMs);
    // The answer comes to this object: once it is gone, nobody is told.
    SHutDown::ShutdownPC(m_power, true, this, [this, stay = m_stay](const Power::Result& result) {
        if (result.ok() || stay <= m_toldStay)
            return;
        m_toldStay = stay;
        Q_EMIT refused(result);
    });
    return outcome;
}
