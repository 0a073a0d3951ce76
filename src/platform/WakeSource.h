#pragma once

#include <QDateTime>
#include <QObject>

// Lets a service that waits for a moment of the wall clock sleep until then,
// instead of looking at the clock many times a second: it is woken at the
// instant it asked for, and early whenever something it cannot foresee may
// have changed what it would decide - the settings store written by any
// process, the clock set or its time zone changed, the machine back from a
// suspend. One service asks for instants; a later instant replaces the
// earlier one.
class WakeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // False where the system tells none of the changes above (or stopped
    // telling them): the service then looks for itself every so often.
    virtual bool tellsChanges() const = 0;

    // Wake once when the wall clock reaches this instant: woken(). An
    // instant already past wakes at once; an invalid one asks for no
    // instant, the changes are still told.
    virtual void wakeAt(const QDateTime& instant) = 0;

Q_SIGNALS:
    void woken();
    // A value of the store may have changed (also our own writes).
    void storeChanged();
    // The wall clock jumped, its time zone changed, or the machine woke up
    // from a suspend: times of day seen before mean nothing now.
    void clockChanged();
};
