#pragma once

class Autostart;
class Clock;
class CodePage;
class Hotkeys;
class IdleTime;
class Power;
class Registry;
class Shell;
class Sound;
class SystemTime;
class WakeSource;
class WindowEffects;

// What the features receive of the operating system. Built once by main()
// from the real back ends, or by a test from the recording fakes.
struct Platform {
    Registry& registry;
    CodePage& codePage;
    Clock& clock;
    Shell& shell;
    Autostart& autostart;
    SystemTime& systemTime;
    Hotkeys& hotkeys;
    Power& power;
    IdleTime& idleTime;
    Sound& sound;
    WindowEffects& windowEffects;
    WakeSource& wakeSource;
};
