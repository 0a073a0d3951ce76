#pragma once

#include "platform/Clock.h"

// Wall clock from Qt; boot time from GetTickCount64, which keeps counting
// while the machine sleeps and does not wrap.
class WinClock final : public Clock {
public:
    QDateTime now() const override;
    std::int64_t bootMs() const override;
};
