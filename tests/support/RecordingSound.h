#pragma once

#include "platform/Sound.h"

#include <QStringList>

// What would have been heard: every play ("play <file>") and stop.
class RecordingSound final : public Sound {
public:
    void play(const QString& file) override
    {
        calls << QStringLiteral("play ") + file;
        playing = true;
    }
    void stop() override
    {
        calls << QStringLiteral("stop");
        playing = false;
    }

    QStringList calls;
    bool playing = false;
};
