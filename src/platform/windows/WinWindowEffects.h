#pragma once

#include "platform/WindowEffects.h"

#include <cstdint>

// Layered windows: the opacity and the colour key are the two halves of one
// SetLayeredWindowAttributes call, so each call sets both from what the
// window was last given. Topmost is SetWindowPos, changed in place. Off
// the Windows platform plugin (offscreen tests) there is no window handle,
// and only what Qt itself can do is done.
class WinWindowEffects final : public WindowEffects {
public:
    void setOpacity(QWidget& window, int alpha) override;
    void setColourKey(QWidget& window, unsigned int key) override;
    void setTopmost(QWidget& window, bool on) override;
    bool startMove(QWidget& window) override;
    void placeAsNew(QWidget& window) override;

    // 0xRRGGBB as the COLORREF Windows compares pixels with: 0x00BBGGRR.
    static std::uint32_t colorRef(unsigned int rgb);
};
