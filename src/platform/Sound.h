#pragma once

#include <QString>

// Alert sounds.
class Sound {
public:
    virtual ~Sound() = default;

    // Plays a WAV file once without waiting, replacing whatever plays. A
    // missing file or a machine without audio is silently quiet.
    virtual void play(const QString& file) = 0;
    virtual void stop() = 0;
};
