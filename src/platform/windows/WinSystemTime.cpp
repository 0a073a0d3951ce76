#include "platform/windows/WinSystemTime.h"

#include "platform/windows/Win32.h"

#include <QObject>

WinSystemTime::System WinSystemTime::realSystem()
{
    return {
        [](const wchar_t* privilege) -> std::uint32_t { return Win32::enablePrivilege(privilege); },
        [](const SYSTEMTIME& utc) -> std::uint32_t {
            return SetSystemTime(&utc) ? ERROR_SUCCESS : GetLastError();
        },
    };
}

WinSystemTime::WinSystemTime() : WinSystemTime(realSystem()) {}

WinSystemTime::WinSystemTime(System system) : m_system(std::move(system)) {}

bool WinSystemTime::toSystemTime(const QDateTime& instant, SYSTEMTIME* st)
{
    if (!instant.isValid())
        return false;
    // Whatever zone the caller's value is in, the system clock takes UTC.
    const QDateTime utc = instant.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    if (date.year() < 1601 || date.year() > 30827)
        return false;
    st->wYear = static_cast<WORD>(date.year());
    st->wMonth = static_cast<WORD>(date.month());
    // Qt counts Monday as 1 and Sunday as 7, Windows Sunday as 0.
    st->wDayOfWeek = static_cast<WORD>(date.dayOfWeek() % 7);
    st->wDay = static_cast<WORD>(date.day());
    st->wHour = static_cast<WORD>(time.hour());
    st->wMinute = static_cast<WORD>(time.minute());
    st->wSecond = static_cast<WORD>(time.second());
    st->wMilliseconds = static_cast<WORD>(time.msec());
    return true;
}

void WinSystemTime::setUtc(const QDateTime& utc, QObject* context, Done done)
{
    Outcome outcome;
    SYSTEMTIME st{};
    if (!toSystemTime(utc, &st)) {
        outcome.refusal = Refusal::Failed;
        outcome.reason =
            QStringLiteral("the time %1 cannot be set").arg(utc.toString(Qt::ISODateWithMs));
    } else {
        // A user without the privilege is told by SetSystemTime's refusal.
        m_system.enablePrivilege(L"SeSystemtimePrivilege");
        const std::uint32_t error = m_system.setSystemTime(st);
        outcome.ok = error == ERROR_SUCCESS;
        if (!outcome.ok) {
            outcome.refusal = Win32::refusalOf(error);
            outcome.reason = Win32::message(error);
        }
    }
    // Queued on the context: a dialog closed meanwhile hears nothing.
    QMetaObject::invokeMethod(
        context, [done = std::move(done), outcome] { done(outcome); }, Qt::QueuedConnection);
}
