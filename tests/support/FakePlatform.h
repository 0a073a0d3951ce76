#pragma once

#include "FakeAutostart.h"
#include "FakeClock.h"
#include "MemoryRegistry.h"
#include "RecordingHotkeys.h"
#include "RecordingShell.h"
#include "RecordingSystemTime.h"
#include "platform/Platform.h"
#include "platform/linux/IconvCodePage.h"

// Every platform interface as a fake, bundled the way main() bundles the
// real ones. The code page is the real one: it is pure computation.
struct FakePlatform {
    MemoryRegistry registry;
    IconvCodePage codePage;
    FakeClock clock;
    RecordingShell shell;
    FakeAutostart autostart;
    RecordingSystemTime systemTime;
    RecordingHotkeys hotkeys;

    Platform platform()
    {
        return Platform{registry, codePage, clock, shell, autostart, systemTime, hotkeys};
    }
};
