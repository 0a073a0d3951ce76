#include "platform/linux/X11KeyMap.h"

#include "platform/Hotkeys.h"

#include <X11/keysym.h>
#include <xcb/xproto.h>

namespace X11KeyMap {

namespace {
struct KeyName {
    int virtualKey;
    std::uint32_t keysym;
};
constexpr KeyName kOtherKeys[] = {
    {0x08, XK_BackSpace},    {0x09, XK_Tab},         {0x0C, XK_Clear},       {0x0D, XK_Return},
    {0x13, XK_Pause},        {0x14, XK_Caps_Lock},   {0x1B, XK_Escape},      {0x20, XK_space},
    {0x21, XK_Prior},        {0x22, XK_Next},        {0x23, XK_End},         {0x24, XK_Home},
    {0x25, XK_Left},         {0x26, XK_Up},          {0x27, XK_Right},       {0x28, XK_Down},
    {0x29, XK_Select},       {0x2A, XK_Print},       {0x2B, XK_Execute},     {0x2C, XK_Print},
    {0x2D, XK_Insert},       {0x2E, XK_Delete},      {0x2F, XK_Help},        {0x5B, XK_Super_L},
    {0x5C, XK_Super_R},      {0x5D, XK_Menu},        {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add},
    {0x6C, XK_KP_Separator}, {0x6D, XK_KP_Subtract}, {0x6E, XK_KP_Decimal},  {0x6F, XK_KP_Divide},
    {0x90, XK_Num_Lock},     {0x91, XK_Scroll_Lock},
};
} // namespace

std::uint16_t modifierMask(std::uint32_t modifiers, const ModifierBits& bits)
{
    std::uint16_t mask = 0;
    if (modifiers & Hotkeys::Alt)
        mask |= bits.alt;
    if (modifiers & Hotkeys::Control)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Hotkeys::Shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Hotkeys::Win)
        mask |= bits.super;
    return mask;
}

std::uint32_t keysym(int vk)
{
    // A key text's first character is taken as a virtual-key code, so every
    // printable ASCII character names some key: "a" is keypad 1, "p" is F1.
    if (vk >= '0' && vk <= '9')
        return XK_0 + static_cast<std::uint32_t>(vk - '0');
    if (vk >= 'A' && vk <= 'Z')
        return XK_a + static_cast<std::uint32_t>(vk - 'A');
    if (vk >= 0x60 && vk <= 0x69)
        return XK_KP_0 + static_cast<std::uint32_t>(vk - 0x60);
    if (vk >= 0x70 && vk <= 0x87)
        return XK_F1 + static_cast<std::uint32_t>(vk - 0x70);
    for (const KeyName& key : kOtherKeys) {
        if (key.virtualKey == vk)
            return key.keysym;
    }
    return 0;
}

} // namespace X11KeyMap
