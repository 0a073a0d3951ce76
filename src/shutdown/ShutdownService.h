#pragma once

#include "platform/Power.h"
#include "shutdown/ShutSchedule.h"
#include "shutdown/TimedShutdown.h"

#include <QObject>
#include <QString>

#include <cstdint>

class Clock;
class IdleTime;
class ModReg;
class QTimer;

// The timed power action as it runs: TmrShut counts down and acts, TmrFree
// watches the input in the idle mode, both on the state of TimedShutdown.
// The service decides and asks the system; whoever shows it (the main
// window, the warning card, the tray) follows its signals. Nothing of it
// wakes the program while no countdown is armed.
class ShutdownService : public QObject {
    Q_OBJECT
public:
    ShutdownService(const Clock& clock, const IdleTime& idleTime, ModReg& reg, Power& power,
                    QObject* parent = nullptr);

    const TimedShutdown& state() const { return m_shut; }
    bool counting() const { return m_shut.counting(); }

    // A new countdown replaces whatever ran: from FrmShut, the command line
    // or the start-up.
    void arm(const ShutSchedule::Arming& arming, const QString& actionText, std::int16_t style);
    // The user stops the countdown (LblShut, the warning card's button, the
    // command line). ShutSeconds and the store stay as they are, so a daily
    // schedule comes back at the next start.
    void cancel();
    // The program ends: the countdown goes with it, and nobody is told.
    void stop();
    // Arms the daily schedule of the store, if there is one.
    void rearmAtStartup();

    // TmrShut and TmrFree.
    void tickShut();
    void tickFree();
    // The action of a countdown that reached zero.
    void DoShutAction();

Q_SIGNALS:
    // A countdown was armed with this many seconds.
    void armed(std::int32_t seconds);
    // TmrShut took the count down to this. (An input seen by the idle
    // watcher shows at the next tick, as the count does.)
    void counted(std::int32_t seconds);
    // The countdown no longer runs: cancelled, or at zero just before the
    // system is asked.
    void stopped();
    // The warning card is due now, counting these seconds down to the
    // action.
    void warningDue(std::int32_t seconds);
    // A daily schedule was found in the store at start-up; told even when
    // its entries arm nothing.
    void dailyScheduleStarted();
    // The system refused the action of this style.
    void refused(std::int16_t style, const Power::Result& result);

private:
    // Starts or stops each timer as the state asks.
    void syncTimers();
    void restartTmrShut();
    void restartTmrFree();

    TimedShutdown m_shut;
    Power& m_power;
    QTimer* m_tmrShut = nullptr;
    QTimer* m_tmrFree = nullptr;
};
