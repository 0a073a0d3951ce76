#pragma once

#include "platform/WakeSource.h"

class QWinEventNotifier;

// What Windows tells of itself: a change below the program's key of the
// registry (RegNotifyChangeKeyValue, also for our own writes and those of
// lantoshut-reg.exe), the instant on a waitable timer set to an absolute
// time of the system clock (it follows a clock that is set, and fires at
// once on waking from a sleep it slept through), and the broadcasts of a
// set clock, a changed time zone and a resume, which a hidden window of its
// own receives. Where the key cannot be watched it tells nothing, and the
// service looks for itself as before.
class WinWakeSource final : public WakeSource {
public:
    explicit WinWakeSource(QObject* parent = nullptr);
    ~WinWakeSource() override;

    bool tellsChanges() const override { return m_tells; }
    void wakeAt(const QDateTime& instant) override;

    // A message the system broadcast to the hidden window.
    void systemMessage(unsigned int message, unsigned long long wParam);

private:
    bool watchStore();
    void storeSignalled();

    void* m_key = nullptr;         // HKEY being watched
    bool m_watchingParent = false; // the program's key is not made yet
    void* m_storeEvent = nullptr;  // HANDLE
    void* m_timer = nullptr;       // HANDLE
    void* m_window = nullptr;      // HWND
    QWinEventNotifier* m_storeNotifier = nullptr;
    QWinEventNotifier* m_timerNotifier = nullptr;
    bool m_tells = false;
};
