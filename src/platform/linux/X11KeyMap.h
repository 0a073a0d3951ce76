#pragma once

#include <cstdint>

// How a hotkey's Windows modifier flag and virtual-key code read on X11. Pure
// arithmetic, so the table can be checked without an X server.
namespace X11KeyMap {

// The X modifier bits that Alt and the Windows key sit on. Nearly every
// keyboard map puts them on Mod1 and Mod4; the back end asks the server.
struct ModifierBits {
    std::uint16_t alt = 1u << 3;   // Mod1
    std::uint16_t super = 1u << 6; // Mod4
};

// The X modifier mask of a Hotkeys::Modifier combination.
std::uint16_t modifierMask(std::uint32_t modifiers, const ModifierBits& bits = {});

// The keysym of the key a virtual-key code names, 0 when X has no such key.
// Letters give the lower-case keysym, the one their key carries unshifted.
std::uint32_t keysym(int virtualKey);

} // namespace X11KeyMap
