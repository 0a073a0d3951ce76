#pragma once

#include <QObject>
#include <QTimer>

// The one-second timers of the timed services (TmrShut, TmrFree, TmrPromt,
// TmrRun): precise, named as the program names them, calling the owner's
// tick. Made stopped; each tick sets the next one, just after the turn of
// the second, so the program wakes once a second for all of them.
template <class Owner> QTimer* secondTimer(Owner* owner, const char* name, void (Owner::*tick)())
{
    auto* timer = new QTimer(owner);
    timer->setObjectName(QLatin1String(name));
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(1000);
    QObject::connect(timer, &QTimer::timeout, owner, tick);
    return timer;
}

// Sets the timer for the next tick of a count, or stops it when nothing
// counts: a service with nothing armed wakes nobody.
inline void followCount(QTimer& timer, bool counting, int msToNextTick)
{
    if (counting)
        timer.start(msToNextTick);
    else
        timer.stop();
}
