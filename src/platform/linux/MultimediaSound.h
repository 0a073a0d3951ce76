#pragma once

#include "platform/Sound.h"

#include <memory>

class QSoundEffect;

// Short alerts through Qt Multimedia. The player is made on the first
// alert, so a run that never warns never loads the audio stack; without an
// audio device Qt says so once on stderr and the alert is silent.
class MultimediaSound final : public Sound {
public:
    MultimediaSound();
    ~MultimediaSound() override;

    void play(const QString& file) override;
    void stop() override;

private:
    std::unique_ptr<QSoundEffect> m_effect;
};
