#pragma once

#include "DialogAnswers.h"
#include "FakePlatform.h"
#include "RecordingTray.h"
#include "app/FrmMain.h"
#include "platform/Platform.h"
#include "platform/linux/SystemClock.h"
#include "settings/ModReg.h"

#include <memory>

// The main window of a later start on its real timers and the system clock,
// for the tests that let timers which work together run on the event loop.
// The idle source is the fake one on the same clock, so input() is input now.
struct RealTimeWindow {
    RealTimeWindow()
    {
        reg.InitDefaultSettings();
        reg.MarkFirstRunDone();
    }
    FrmMain& window()
    {
        if (!main)
            main = std::make_unique<FrmMain>(Platform{p.registry, p.codePage, clock, p.shell,
                                                      p.autostart, p.systemTime, p.hotkeys, p.power,
                                                      idle, p.sound, p.windowEffects, p.wakeSource},
                                             reg, tray);
        return *main;
    }

    SystemClock clock;
    FakePlatform p;
    FakeIdleTime idle{clock};
    ModReg reg{p.registry, p.codePage};
    RecordingTray tray;
    DialogAnswers answers;
    std::unique_ptr<FrmMain> main;
};
