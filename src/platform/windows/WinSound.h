#pragma once

#include "platform/Sound.h"

// Alerts through PlaySoundW, which plays a WAV file on its own thread. A
// missing file is quiet (no default beep in its place), and so is a
// machine without audio.
class WinSound final : public Sound {
public:
    void play(const QString& file) override;
    void stop() override;
};
