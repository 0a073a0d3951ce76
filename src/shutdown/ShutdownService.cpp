#include "shutdown/ShutdownService.h"

#include "power/SHutDown.h"

#include <QTimer>

ShutdownService::ShutdownService(const Clock& clock, const IdleTime& idleTime, ModReg& reg,
                                 Power& power, QObject* parent)
    : QObject(parent), m_shut(clock, idleTime, reg), m_power(power)
{
    m_tmrShut = secondTimer("TmrShut", &ShutdownService::tickShut);
    m_tmrFree = secondTimer("TmrFree", &ShutdownService::tickFree);
}

QTimer* ShutdownService::secondTimer(const char* name, void (ShutdownService::*tick)())
{
    auto* timer = new QTimer(this);
    timer->setObjectName(QLatin1String(name));
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, tick);
    return timer;
}

void ShutdownService::syncTimers()
{
    // Both from the same reading, TmrFree a moment first: see tickShut.
    const int ms = m_shut.msToNextTick();
    if (m_shut.watchingIdle())
        m_tmrFree->start(ms);
    else
        m_tmrFree->stop();
    if (m_shut.counting())
        m_tmrShut->start(ms);
    else
        m_tmrShut->stop();
}

void ShutdownService::arm(const ShutSchedule::Arming& arming, const QString& actionText,
                          std::int16_t style)
{
    m_shut.arm(arming, actionText, style);
    Q_EMIT armed(m_shut.ShutSeconds());
    syncTimers();
}

void ShutdownService::cancel()
{
    stop();
    Q_EMIT stopped();
}

void ShutdownService::stop()
{
    m_shut.cancel();
    syncTimers();
}

void ShutdownService::rearmAtStartup()
{
    if (m_shut.rearmAtStartup())
        Q_EMIT dailyScheduleStarted();
    if (m_shut.counting()) {
        Q_EMIT armed(m_shut.ShutSeconds());
        syncTimers();
    }
}

void ShutdownService::tickShut()
{
    switch (m_shut.tick()) {
    case TimedShutdown::Step::None:
        break;
    case TimedShutdown::Step::Counted:
        Q_EMIT counted(m_shut.ShutSeconds());
        break;
    case TimedShutdown::Step::Warn:
        Q_EMIT counted(m_shut.ShutSeconds());
        Q_EMIT warningDue(m_shut.ShutSeconds());
        break;
    case TimedShutdown::Step::Fire:
        // "Stopped" is told before the system is asked, so a refusal leaves
        // a window that tells the truth.
        syncTimers();
        Q_EMIT stopped();
        DoShutAction();
        return;
    }
    // Just after the next turn of the second, with the clock of the panel.
    const int ms = m_shut.msToNextTick();
    // In the idle mode TmrFree falls due at the same turn, but the program
    // wakes once for both only when their deadlines agree to well under a
    // millisecond, which two timers that each work out their own interval
    // never do. So once TmrFree has had its tick of this turn (it is due a
    // moment before TmrShut), it is started again together with TmrShut,
    // just before it. One that has still to tick is left alone: started
    // again now, it would lose its tick, and would every second.
    if (m_tmrFree->isActive() && m_tmrFree->remainingTime() > ms / 2)
        m_tmrFree->start(ms);
    m_tmrShut->start(ms);
}

void ShutdownService::tickFree()
{
    m_shut.watchIdle();
    // Its own next tick, in case TmrShut does not take it along (a timer of
    // the same turn need not come first on every system).
    if (m_shut.watchingIdle())
        m_tmrFree->start(m_shut.msToNextWatch());
    else
        m_tmrFree->stop();
}

void ShutdownService::DoShutAction()
{
    const std::int16_t style = m_shut.ShutStyle();
    SHutDown::DoShutAction(m_power, style, this, [this, style](const Power::Result& result) {
        if (!result.ok())
            Q_EMIT refused(style, result);
    });
}
