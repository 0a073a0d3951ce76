#pragma once

#include "platform/WindowEffects.h"

#include <QHash>
#include <QList>

#include <functional>
#include <utility>

// Records what was asked of each window, by the window's address.
class RecordingWindowEffects final : public WindowEffects {
public:
    void setOpacity(QWidget& window, int alpha) override
    {
        opacity[&window] = alpha;
        opacityCalls++;
    }
    void setColourKey(QWidget& window, unsigned int key) override
    {
        colourKey[&window] = key;
        colourKeyCalls++;
    }
    void setTopmost(QWidget& window, bool on) override { topmost[&window] = on; }
    bool startMove(QWidget& window) override
    {
        moves << &window;
        return true;
    }
    // As a window system that tells of frames when tellsFrames is set: the
    // test calls the window's entry in frameCrossed as the frame would.
    bool watchFrame(QWidget& window, std::function<void()> crossed) override
    {
        if (!tellsFrames)
            return false;
        if (crossed)
            frameCrossed[&window] = std::move(crossed);
        else
            frameCrossed.remove(&window);
        return true;
    }

    void placeAsNew(QWidget& window) override { placedAsNew << &window; }

    QHash<const QWidget*, int> opacity;
    int opacityCalls = 0;
    QHash<const QWidget*, unsigned int> colourKey;
    int colourKeyCalls = 0;
    QHash<const QWidget*, bool> topmost;
    QList<const QWidget*> moves;
    QList<const QWidget*> placedAsNew;
    bool tellsFrames = false;
    QHash<const QWidget*, std::function<void()>> frameCrossed;
};
