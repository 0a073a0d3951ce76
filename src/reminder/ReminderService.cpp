#include "reminder/ReminderService.h"

#include "timing/SecondTimer.h"

#include <QTimer>

ReminderService::ReminderService(const Clock& clock, ModReg& reg, QObject* parent)
    : QObject(parent), m_promt(clock, reg),
      m_tmrPromt(secondTimer(this, "TmrPromt", &ReminderService::tick))
{
}

void ReminderService::syncTimer()
{
    followCount(*m_tmrPromt, m_promt.counting(), m_promt.msToNextTick());
}

void ReminderService::arm(std::int32_t seconds)
{
    m_promt.arm(seconds);
    syncTimer();
    Q_EMIT armed(seconds);
}

void ReminderService::cancel()
{
    stop();
    Q_EMIT cancelled();
}

void ReminderService::stop()
{
    m_promt.cancel();
    syncTimer();
}

void ReminderService::rearmAtStartup()
{
    if (!m_promt.rearmAtStartup())
        return;
    syncTimer();
    Q_EMIT armed(m_promt.PromtSeconds());
}

void ReminderService::tick()
{
    const Countdown::Step step = m_promt.tick();
    syncTimer();
    if (step == Countdown::Step::Counted)
        Q_EMIT counted(m_promt.PromtSeconds());
    else if (step == Countdown::Step::Fire)
        // The message as it is stored when the reminder is due, not when
        // it was set.
        Q_EMIT due(m_promt.message());
}
