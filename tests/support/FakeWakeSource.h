#pragma once

#include "platform/WakeSource.h"

// A wake source a test drives: it records the instant asked for and fires
// its signals when the test says so. It tells no changes until the test
// sets tells, so a window under test looks for itself every 50 ms, as on
// a system without notifications.
class FakeWakeSource final : public WakeSource {
public:
    bool tellsChanges() const override { return tells; }
    void wakeAt(const QDateTime& at) override
    {
        instant = at;
        ++asked;
    }

    // The instant came.
    void fire()
    {
        instant = QDateTime();
        Q_EMIT woken();
    }

    bool tells = false;
    QDateTime instant; // invalid: none asked for
    int asked = 0;
};
