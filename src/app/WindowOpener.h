#pragma once

#include <QPointer>
#include <QWidget>

#include <utility>

// Opening a window: shown modeless, created first when it does not exist
// (it is destroyed again when it closes); an open window is only shown again
// and brought to the front.
template <class Window, class... Args> Window* openWindow(QPointer<Window>& slot, Args&&... args)
{
    if (!slot) {
        slot = new Window(std::forward<Args>(args)...);
        slot->setAttribute(Qt::WA_DeleteOnClose);
    }
    slot->showNormal();
    slot->raise();
    slot->activateWindow();
    return slot.data();
}
