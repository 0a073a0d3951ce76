#pragma once

#include "FakeAutostart.h"
#include "FakeClock.h"
#include "FakeIdleTime.h"
#include "FakeWakeSource.h"
#include "MemoryRegistry.h"
#include "RecordingHotkeys.h"
#include "RecordingPower.h"
#include "RecordingShell.h"
#include "RecordingSound.h"
#include "RecordingSystemTime.h"
#include "RecordingWindowEffects.h"
#include "platform/CodePage.h"
#include "platform/NativePlatform.h"
#include "platform/Platform.h"

#include <memory>

// Every platform interface as a fake, bundled the way main() bundles the
// real ones. The code page is the real one: it is pure computation.
struct FakePlatform {
    MemoryRegistry registry;
    std::unique_ptr<CodePage> codePageOwner = nativeCodePage();
    CodePage& codePage = *codePageOwner;
    FakeClock clock;
    RecordingShell shell;
    FakeAutostart autostart;
    RecordingSystemTime systemTime;
    RecordingHotkeys hotkeys;
    RecordingPower power;
    FakeIdleTime idleTime{clock};
    RecordingSound sound;
    RecordingWindowEffects windowEffects;
    FakeWakeSource wakeSource;

    Platform platform()
    {
        return Platform{registry, codePage, clock,    shell, autostart,     systemTime,
                        hotkeys,  power,    idleTime, sound, windowEffects, wakeSource};
    }
};
