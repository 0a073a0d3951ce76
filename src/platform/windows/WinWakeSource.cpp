#include "platform/windows/WinWakeSource.h"

#include <QWinEventNotifier>

#include <windows.h>

namespace {

const wchar_t kProgramKey[] = L"Software\\LantoShut";
const wchar_t kWindowClass[] = L"LantoShutWakeSource";
constexpr DWORD kWatched = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;

LRESULT CALLBACK wakeWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (auto* source = reinterpret_cast<WinWakeSource*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
        source->systemMessage(message, wParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND makeWindow(WinWakeSource* source)
{
    static const ATOM windowClass = [] {
        WNDCLASSW cls{};
        cls.lpfnWndProc = wakeWindowProc;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = kWindowClass;
        return RegisterClassW(&cls);
    }();
    if (!windowClass)
        return nullptr;
    // A top-level window that is never shown: the system's broadcasts reach
    // it, which they do not a message-only window.
    HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    if (hwnd)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(source));
    return hwnd;
}

} // namespace

WinWakeSource::WinWakeSource(QObject* parent) : WakeSource(parent)
{
    m_storeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // A synchronisation timer: each firing wakes one wait, then it resets.
    m_timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
    m_window = makeWindow(this);
    if (!m_storeEvent || !m_timer || !m_window || !watchStore())
        return;
    m_storeNotifier = new QWinEventNotifier(m_storeEvent, this);
    connect(m_storeNotifier, &QWinEventNotifier::activated, this, &WinWakeSource::storeSignalled);
    m_timerNotifier = new QWinEventNotifier(m_timer, this);
    connect(m_timerNotifier, &QWinEventNotifier::activated, this, &WakeSource::woken);
    m_tells = true;
}

WinWakeSource::~WinWakeSource()
{
    delete m_storeNotifier;
    delete m_timerNotifier;
    if (m_window)
        DestroyWindow(static_cast<HWND>(m_window));
    if (m_key)
        RegCloseKey(static_cast<HKEY>(m_key));
    if (m_timer)
        CloseHandle(m_timer);
    if (m_storeEvent)
        CloseHandle(m_storeEvent);
}

bool WinWakeSource::watchStore()
{
    if (!m_key || m_watchingParent) {
        // The program's key, or before the first start has made it the key
        // it will be made in, until it is there.
        HKEY key = nullptr;
        bool parent = false;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kProgramKey, 0, KEY_NOTIFY, &key) != ERROR_SUCCESS) {
            if (m_key)
                return true; // still watching the parent
            if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_NOTIFY, &key) != ERROR_SUCCESS)
                return false;
            parent = true;
        }
        if (m_key)
            RegCloseKey(static_cast<HKEY>(m_key));
        m_key = key;
        m_watchingParent = parent;
    }
    return RegNotifyChangeKeyValue(static_cast<HKEY>(m_key), TRUE, kWatched,
                                   static_cast<HANDLE>(m_storeEvent), TRUE) == ERROR_SUCCESS;
}

void WinWakeSource::storeSignalled()
{
    // Asked again before anyone reads, so a write made meanwhile is told too.
    if (!watchStore()) {
        m_tells = false;
        m_storeNotifier->setEnabled(false);
    }
    Q_EMIT storeChanged();
}

void WinWakeSource::wakeAt(const QDateTime& instant)
{
    if (!m_timer)
        return;
    if (!instant.isValid()) {
        CancelWaitableTimer(m_timer);
        return;
    }
    // A positive due time is an absolute UTC time in 100 ns steps since
    // 1601, which the timer follows when the clock is set.
    constexpr qint64 kFrom1601Ms = 11644473600000LL;
    LARGE_INTEGER due;
    due.QuadPart = (instant.toMSecsSinceEpoch() + kFrom1601Ms) * 10000;
    SetWaitableTimer(m_timer, &due, 0, nullptr, nullptr, FALSE);
}

void WinWakeSource::systemMessage(unsigned int message, unsigned long long wParam)
{
    const bool resumed = message == WM_POWERBROADCAST &&
                         (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND);
    // WM_SETTINGCHANGE comes, among others, with a changed time zone.
    if (message == WM_TIMECHANGE || message == WM_SETTINGCHANGE || resumed)
        Q_EMIT clockChanged();
}
