#pragma once

#include "platform/WindowEffects.h"

#include <memory>

// X11 without a compositor: the colour key becomes a shape mask of the
// window (the pixels outside it are not part of the window at all, so any
// window manager shows the desktop there), set in the screen's own pixels
// so that it is exact on a scaled screen too; opacity is the window's
// _NET_WM_WINDOW_OPACITY, which a compositor honours; always-on-top is the
// _NET_WM_STATE_ABOVE state, changed in place on a mapped window.
// The frame's crossings are the enter and leave events of the window
// manager's frame window, which any client may ask the X server for.
class X11WindowEffects final : public WindowEffects {
public:
    X11WindowEffects();
    ~X11WindowEffects() override;

    void setOpacity(QWidget& window, int alpha) override;
    void setColourKey(QWidget& window, unsigned int key) override;
    void setTopmost(QWidget& window, bool on) override;
    bool startMove(QWidget& window) override;
    void placeAsNew(QWidget& window) override;
    bool watchFrame(QWidget& window, std::function<void()> crossed) override;

private:
    class FrameCrossings;
    std::unique_ptr<FrameCrossings> m_frames;
};
