#pragma once

#include "launch/TimedLaunch.h"

#include <QObject>
#include <QStringList>

#include <cstdint>

class Clock;
class QTimer;
class Shell;

// The timed launch as it runs: TmrRun counts RunSeconds down and, at zero,
// the service opens the launch list through the Shell. The main window
// shows what it signals. TmrRun runs only while a launch counts down, so a
// program with nothing armed is not woken by it.
class LaunchService : public QObject {
    Q_OBJECT
public:
    LaunchService(const Clock& clock, Shell& shell, QObject* parent = nullptr);

    std::int32_t RunSeconds() const { return m_run.RunSeconds(); }
    bool counting() const { return m_run.counting(); }

    // The launch list, slots 1 to 4, set by the dialog's "添加" buttons.
    const QString& RunPath(int slot) const { return m_run.RunPath(slot); }
    void setRunPath(int slot, const QString& path) { m_run.setRunPath(slot, path); }

    // A new countdown replaces whatever ran; the launch list stays.
    void arm(std::int32_t seconds);
    // LblRun double-click: the countdown ends; the list and the stored
    // dialog stay.
    void cancel();
    // The program is leaving: the countdown ends without a word.
    void stop();
    // TmrRun's second. Public so a test on a FakeClock can take the
    // seconds by hand.
    void tick();

Q_SIGNALS:
    // A countdown began with this many seconds left.
    void armed(std::int32_t seconds);
    // A second went by; this many are left.
    void counted(std::int32_t seconds);
    // The countdown ended by cancel().
    void cancelled();
    // The time came and the list was opened; missing holds the paths that
    // no longer named a file (nothing was attempted with those).
    void launched(const QStringList& missing);

private:
    void syncTimer();

    TimedLaunch m_run;
    QTimer* m_tmrRun;
};
