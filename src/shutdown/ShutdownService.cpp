#include "shutdown/ShutdownService.h"

#include "power/SHutDown.h"
#include "timing/SecondTimer.h"

#include <QTimer>

ShutdownService::ShutdownService(const Clock& clock, const IdleTime& idleTime, ModReg& reg,
                                 Power& power, QObject* parent)
    : QObject(parent), m_shut(clock, idleTime, reg), m_power(power)
{
    m_tmrShut = secondTimer(this, "TmrShut", &ShutdownService::tickShut);
    m_tmrFree = secondTimer(this, "TmrFree", &ShutdownService::tickFree);
}

void ShutdownService::syncTimers()
{
    restartTmrShut();
    restartTmrFree();
}

// Each timer sets only its own next tick. TmrShut and TmrFree fall due at
// the same instant, so the program wakes once for both; if a tick of one
// restarted the other, the one that happens to come second would be pushed
// a second on every time and never tick at all.
void ShutdownService::restartTmrShut()
{
    // Just after the turn of the second, together with the clock of the
    // panel: one wake-up a second for all of them.
    followCount(*m_tmrShut, m_shut.counting(), m_shut.msToNextTick());
}

void ShutdownService::restartTmrFree()
{
    followCount(*m_tmrFree, m_shut.watchingIdle(), m_shut.msToNextWatch());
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
    restartTmrShut();
}

void ShutdownService::tickFree()
{
    m_shut.watchIdle();
    restartTmrFree();
}

void ShutdownService::DoShutAction()
{
    const std::int16_t style = m_shut.ShutStyle();
    SHutDown::DoShutAction(m_power, style, this, [this, style](const Power::Result& result) {
        if (!result.ok())
            Q_EMIT refused(style, result);
    });
}
