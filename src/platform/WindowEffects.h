#pragma once

#include <functional>

class QWidget;

// How a desktop tool's window looks and stands among the other windows:
// drawn see-through as a whole, with one colour that lets the desktop show
// through, kept above other windows, and moved by the window system with
// the mouse.
class WindowEffects {
public:
    virtual ~WindowEffects() = default;

    // The whole window at alpha of 255 (255 is opaque). Without a compositor
    // the window system may show it opaque; the call is still harmless.
    virtual void setOpacity(QWidget& window, int alpha) = 0;
    // Every pixel of colour `key` (0xRRGGBB) that the window shows lets the desktop
    // show through. Call it again after the window's content changed where
    // that colour is; it looks at what the window shows at the time.
    virtual void setColourKey(QWidget& window, unsigned int key) = 0;
    // Above other windows, or back among them; neither moves nor resizes it.
    virtual void setTopmost(QWidget& window, bool on) = 0;
    // The window system moves the window with the mouse while the button
    // that is down now stays down, as if its title bar were dragged. False
    // when the window system cannot.
    virtual bool startMove(QWidget& window) = 0;
    // A window the program has no place of its own for, before it is first
    // shown: where the window system puts a new window of its kind.
    virtual void placeAsNew(QWidget& window) = 0;
    // Calls `crossed` each time the pointer comes onto or leaves the frame
    // the window system draws around the shown window (title bar, border),
    // which sends the window itself no event, until it is called again for
    // the window with nothing to call. False when the window system cannot
    // tell; then whoever needs to know looks at the pointer now and then.
    virtual bool watchFrame(QWidget& window, std::function<void()> crossed)
    {
        (void)window;
        (void)crossed;
        return false;
    }
};
