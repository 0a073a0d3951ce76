#pragma once

#include "platform/WakeSource.h"

// Windows tells nothing here yet: the services look at the store and the
// clock every few milliseconds, as they always did.
class WinWakeSource final : public WakeSource {
public:
    using WakeSource::WakeSource;
    bool tellsChanges() const override { return false; }
    void wakeAt(const QDateTime&) override {}
};
