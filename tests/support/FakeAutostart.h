#pragma once

#include "platform/Autostart.h"

// Remembers whether start with the session is on; can be told to fail.
class FakeAutostart final : public Autostart {
public:
    bool setEnabled(bool on) override
    {
        ++calls;
        if (fail)
            return false;
        enabled = on;
        return true;
    }
    bool isEnabled() const override { return enabled; }

    bool enabled = false;
    bool fail = false;
    int calls = 0;
};
