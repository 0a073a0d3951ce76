#include "platform/windows/WinPower.h"

#include "platform/windows/Win32.h"

#include <QObject>

WinPower::System WinPower::realSystem()
{
    return {
        [](const wchar_t* privilege) -> std::uint32_t { return Win32::enablePrivilege(privilege); },
        [](std::uint32_t flags, std::uint32_t reason) -> std::uint32_t {
            return ExitWindowsEx(flags, reason) ? ERROR_SUCCESS : GetLastError();
        },
    };
}

WinPower::WinPower() : WinPower(realSystem()) {}

WinPower::WinPower(System system) : m_system(std::move(system)) {}

void WinPower::enableShutdownPrivilege()
{
    // A user without the privilege is told by ExitWindowsEx's refusal, so
    // nothing here is worth reporting on its own.
    m_system.enablePrivilege(L"SeShutdownPrivilege");
}

void WinPower::exitWindows(std::uint32_t flags, QObject* context, Done done)
{
    Result result;
    switch (flags & ~std::uint32_t{Force}) {
    case Logoff:
    case Shutdown:
    case Reboot:
        // ExitWindowsEx only starts the action and returns at once. No
        // reason code: the action is the user's own choice.
        if (const std::uint32_t error = m_system.exitWindows(flags, 0)) {
            result.refusal = Win32::refusalOf(error);
            result.detail = Win32::message(error);
        }
        break;
    default:
        result = {Refusal::Failed, QStringLiteral("unknown action %1").arg(flags)};
        break;
    }
    // Queued on the context: a caller gone meanwhile hears nothing.
    QMetaObject::invokeMethod(
        context, [done = std::move(done), result] { done(result); }, Qt::QueuedConnection);
}
