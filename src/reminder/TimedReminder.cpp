#include "reminder/TimedReminder.h"

#include "platform/Clock.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "settings/StoredTime.h"

TimedReminder::TimedReminder(const Clock& clock, ModReg& reg)
    : m_clock(clock), m_reg(reg), m_count(clock)
{
}

bool TimedReminder::rearmAtStartup()
{
    const QString everyDay =
        m_reg.RegReadString(Registry::LocalMachine, Key::Promt, QStringLiteral("EveryDay"));
    const QString proTime =
        m_reg.RegReadString(Registry::LocalMachine, Key::Promt, QStringLiteral("ProTime"));
    if (proTime.isEmpty() || everyDay != Daily)
        return false;
    // A time that cannot be read is as good as none.
    const std::optional<QTime> at = StoredTime::timeOfDay(proTime);
    if (!at)
        return false;
    const std::optional<std::int32_t> seconds = secondsUntilToday(m_clock.now().time(), *at);
    if (!seconds)
        return false;
    arm(*seconds);
    return true;
}

QString TimedReminder::message()
{
    return m_reg.RegReadString(Registry::LocalMachine, Key::Promt, QStringLiteral("Promt"));
}
