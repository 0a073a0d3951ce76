#include "platform/linux/MultimediaSound.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

MultimediaSound::MultimediaSound() = default;
MultimediaSound::~MultimediaSound() = default;

void MultimediaSound::play(const QString& file)
{
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        stop();
        return;
    }
    if (!m_effect)
        m_effect = std::make_unique<QSoundEffect>();
    m_effect->stop();
    const QUrl url = QUrl::fromLocalFile(file);
    if (m_effect->source() != url)
        m_effect->setSource(url);
    m_effect->play();
}

void MultimediaSound::stop()
{
    if (m_effect)
        m_effect->stop();
}
