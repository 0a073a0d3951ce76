#pragma once

#include "timing/Countdown.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class Clock;
class Shell;

// The countdown of the timed launch (RunSeconds) and its launch list
// (RunPath). LaunchService's TmrRun calls tick(); at Fire the service
// calls launch().
class TimedLaunch {
public:
    static constexpr int Slots = 4;

    TimedLaunch(const Clock& clock, Shell& shell);

    std::int32_t RunSeconds() const { return m_count.seconds(); }
    bool counting() const { return m_count.running(); }

    // A new countdown replaces whatever ran; the launch list stays.
    void arm(std::int32_t seconds) { m_count.start(seconds); }
    void cancel() { m_count.stop(); }
    Countdown::Step tick() { return m_count.tick(); }
    int msToNextTick() const { return m_count.msToNextTick(); }

    // Slots 1 to 4, empty at program start; each holds what its path box
    // in the dialog shows.
    const QString& RunPath(int slot) const { return m_paths.at(slot - 1); }
    void setRunPath(int slot, const QString& path) { m_paths.at(slot - 1) = path; }

    // Opens the launch list in slot order: a program (a file with the
    // execute bit) is started with its own folder as working directory,
    // any other file goes to the desktop's default application. Empty
    // slots and the placeholder text are passed over. Returns the paths
    // that no longer name a file; nothing is attempted with those.
    QStringList launch();

private:
    Shell& m_shell;
    Countdown m_count;
    std::array<QString, Slots> m_paths;
};
