#pragma once

#include "platform/WindowEffects.h"

#include <QHash>
#include <QList>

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

    void placeAsNew(QWidget& window) override { placedAsNew << &window; }

    QHash<const QWidget*, int> opacity;
    int opacityCalls = 0;
    QHash<const QWidget*, unsigned int> colourKey;
    int colourKeyCalls = 0;
    QHash<const QWidget*, bool> topmost;
    QList<const QWidget*> moves;
    QList<const QWidget*> placedAsNew;
};
