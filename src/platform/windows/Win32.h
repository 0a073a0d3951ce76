#pragma once

// The Win32 API as the back ends in this folder use it, and the few helpers
// they share. Only files of this folder include it.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include "platform/Refusal.h"

#include <QString>

#include <windows.h>

namespace Win32 {

// The system's own words for an error code, in the user's language.
inline QString message(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString words;
    if (text) {
        words = QString::fromWCharArray(text, static_cast<qsizetype>(length)).trimmed();
        LocalFree(text);
    }
    return words.isEmpty() ? QStringLiteral("Win32 error %1").arg(error) : words;
}

// Newer than the MinGW headers.
constexpr DWORD kShutdownIsScheduled = 1190;
constexpr DWORD kShutdownUsersLoggedOn = 1191;

// What an error of the shutdown or clock calls means for the user.
inline Refusal refusalOf(DWORD error)
{
    switch (error) {
    case ERROR_SUCCESS:
        return Refusal::None;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_NOT_ALL_ASSIGNED:
        return Refusal::NotAllowed;
    case ERROR_SHUTDOWN_IN_PROGRESS:
    case kShutdownIsScheduled:
    case kShutdownUsersLoggedOn:
        return Refusal::Blocked;
    case RPC_S_SERVER_UNAVAILABLE:
    case ERROR_SERVICE_NOT_ACTIVE:
        return Refusal::NoService;
    case ERROR_TIMEOUT:
    case WAIT_TIMEOUT:
        return Refusal::NoAnswer;
    default:
        return Refusal::Failed;
    }
}

// Turns on one privilege the user holds in this process's token (a
// privilege is held but off until a program asks for it). 0 when it is on;
// ERROR_NOT_ALL_ASSIGNED when the user does not hold it at all.
inline DWORD enablePrivilege(const wchar_t* name)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return GetLastError();
    TOKEN_PRIVILEGES wanted{};
    wanted.PrivilegeCount = 1;
    wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    DWORD error = ERROR_SUCCESS;
    if (!LookupPrivilegeValueW(nullptr, name, &wanted.Privileges[0].Luid)) {
        error = GetLastError();
    } else {
        // Succeeds also when the privilege is not held; the last error
        // tells that case apart.
        SetLastError(ERROR_SUCCESS);
        AdjustTokenPrivileges(token, FALSE, &wanted, sizeof wanted, nullptr, nullptr);
        error = GetLastError();
    }
    CloseHandle(token);
    return error;
}

} // namespace Win32
