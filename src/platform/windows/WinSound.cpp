#include "platform/windows/WinSound.h"

#include "platform/windows/Win32.h"

#include <QDir>

#include <mmsystem.h>

void WinSound::play(const QString& file)
{
    // Asynchronous: the call returns at once and a new sound replaces the
    // one that plays.
    const QString path = QDir::toNativeSeparators(file);
    PlaySoundW(reinterpret_cast<const wchar_t*>(path.utf16()), nullptr,
               SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
}

void WinSound::stop()
{
    PlaySoundW(nullptr, nullptr, 0);
}
