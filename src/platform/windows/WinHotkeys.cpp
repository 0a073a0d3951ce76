#include "platform/windows/WinHotkeys.h"

#include "platform/windows/Win32.h"

namespace {

constexpr int kLastId = 0xBFFF;
constexpr std::uint32_t kModifierBits =
    Hotkeys::Alt | Hotkeys::Control | Hotkeys::Shift | Hotkeys::Win;
const wchar_t kWindowClass[] = L"LantoShutHotkeys";

HWND hwndOf(std::uintptr_t window)
{
    return reinterpret_cast<HWND>(window);
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HOTKEY) {
        auto* self = reinterpret_cast<WinHotkeys*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self)
            self->pressed(static_cast<int>(wParam));
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

WinHotkeys::WinHotkeys(QObject* parent) : Hotkeys(parent)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    // A second instance of this class (a test's) finds it registered.
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return;
    const HWND hwnd = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      instance, nullptr);
    if (!hwnd)
        return;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_window = reinterpret_cast<std::uintptr_t>(hwnd);
}

WinHotkeys::~WinHotkeys()
{
    if (!m_window)
        return;
    const HWND hwnd = hwndOf(m_window);
    for (auto it = m_held.constBegin(); it != m_held.constEnd(); ++it)
        UnregisterHotKey(hwnd, it.key());
    // A WM_HOTKEY still queued finds no object behind the window.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
}

bool WinHotkeys::registerHotkey(int id, std::uint32_t modifiers, int key)
{
    unregisterHotkey(id);
    if (!m_window || id < 0 || id > kLastId || key <= 0 || key > 0xFE ||
        (modifiers & ~kModifierBits) != 0)
        return false;
    const Combination wanted{modifiers, key};
    // Windows refuses a combination that another id of ours holds too, but
    // saying so here does not depend on it.
    for (const Combination& other : std::as_const(m_held)) {
        if (other == wanted)
            return false;
    }
    if (!RegisterHotKey(hwndOf(m_window), id, modifiers, static_cast<UINT>(key)))
        return false;
    m_held.insert(id, wanted);
    return true;
}

void WinHotkeys::unregisterHotkey(int id)
{
    if (m_held.remove(id))
        UnregisterHotKey(hwndOf(m_window), id);
}

void WinHotkeys::pressed(int id)
{
    // The action runs from Qt's loop, not from inside the window procedure
    // of whatever loop dispatched the message. A press that was still on
    // its way when its id was given up is dropped.
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            if (m_held.contains(id))
                Q_EMIT activated(id);
        },
        Qt::QueuedConnection);
}
