#include "launch/LaunchService.h"

#include "timing/SecondTimer.h"

#include <QTimer>

LaunchService::LaunchService(const Clock& clock, Shell& shell, QObject* parent)
    : QObject(parent), m_run(clock, shell),
      m_tmrRun(secondTimer(this, "TmrRun", &LaunchService::tick))
{
}

void LaunchService::syncTimer()
{
    followCount(*m_tmrRun, m_run.counting(), m_run.msToNextTick());
}

void LaunchService::arm(std::int32_t seconds)
{
    m_run.arm(seconds);
    syncTimer();
    Q_EMIT armed(seconds);
}

void LaunchService::cancel()
{
    stop();
    Q_EMIT cancelled();
}

void LaunchService::stop()
{
    m_run.cancel();
    syncTimer();
}

void LaunchService::tick()
{
    const Countdown::Step step = m_run.tick();
    syncTimer();
    if (step == Countdown::Step::Counted)
        Q_EMIT counted(m_run.RunSeconds());
    else if (step == Countdown::Step::Fire)
        Q_EMIT launched(m_run.launch());
}
