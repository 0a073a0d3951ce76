#include "launch/LaunchService.h"

#include <QTimer>

LaunchService::LaunchService(const Clock& clock, Shell& shell, QObject* parent)
    : QObject(parent), m_run(clock, shell), m_tmrRun(new QTimer(this))
{
    m_tmrRun->setObjectName(QStringLiteral("TmrRun"));
    m_tmrRun->setTimerType(Qt::PreciseTimer);
    m_tmrRun->setInterval(1000);
    connect(m_tmrRun, &QTimer::timeout, this, &LaunchService::tick);
}

void LaunchService::syncTimer()
{
    // Each tick is set for just after the turn of the next second, with
    // the clock on the panel; nothing armed, nothing to wake for.
    if (m_run.counting())
        m_tmrRun->start(m_run.msToNextTick());
    else
        m_tmrRun->stop();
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
