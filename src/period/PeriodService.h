#pragma once

#include "period/PeriodShutdown.h"

#include <QObject>

class Clock;
class ModReg;
class Power;
class QTimer;
class WakeSource;

// The period shutdown at work: decides when the forbidden windows ask for
// the forced shutdown, and sleeps in between until the next instant at
// which that decision can change - a window begins or ends, a request is
// due again - or until the wake source says the store, the clock or its
// time zone changed, or the machine woke up. Where the system tells none of
// that, the checker Timer1 looks every 50 ms, as it always did.
//
// Timer1 also gives the first look, 50 ms after start(), and looks once
// more 50 ms after the store was seen to change: a write of another process
// may be seen a moment before it can be read.
class PeriodService : public QObject {
    Q_OBJECT
public:
    static constexpr int CheckMs = 50;

    PeriodService(const Clock& clock, ModReg& reg, Power& power, WakeSource& wake,
                  QObject* parent = nullptr);

    void start();
    // No more looks and no more requests, until start().
    void stop();
    // Decides now.
    void check();

    // Whether the service waits for the wake source rather than looking
    // every 50 ms.
    bool waitsForChanges() const { return m_waits; }
    // What the last look found: some window is enabled.
    bool enabled() const { return m_enabled; }

Q_SIGNALS:
    // After every look: whether some window is enabled.
    void checked(bool enabled);
    // The system refused the shutdown; told once per stay in a window.
    void refused(const Power::Result& result);

private:
    void sleepFor(const PeriodShutdown::Outcome& outcome);
    void lookEvery50Ms();

    const Clock& m_clock;
    WakeSource& m_wake;
    PeriodShutdown m_part;
    QTimer* m_timer1;
    bool m_running = false;
    bool m_waits = false;
    bool m_enabled = false;
};
