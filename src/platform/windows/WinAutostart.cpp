#include "platform/windows/WinAutostart.h"

#include "platform/windows/Win32.h"

#include <QDir>

namespace {

// The key is there on every Windows; it is created only for a new user
// profile that lacks it.
HKEY openRunKey(REGSAM access)
{
    HKEY key = nullptr;
    const QString path = WinAutostart::runKey();
    if (RegCreateKeyExW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(path.utf16()), 0,
                        nullptr, 0, access, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

} // namespace

WinAutostart::WinAutostart(const QString& program) : m_program(program) {}

QString WinAutostart::runKey()
{
    return QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
}

QString WinAutostart::valueName()
{
    return QStringLiteral("LantoShut_2010");
}

QString WinAutostart::commandLine(const QString& program)
{
    // A path cannot hold a quote, so quoting it needs no escapes.
    return u'"' + QDir::toNativeSeparators(QDir::cleanPath(program)) + u'"';
}

bool WinAutostart::setEnabled(bool enabled)
{
    const HKEY key = openRunKey(KEY_SET_VALUE);
    if (!key)
        return false;
    const QString name = valueName();
    const auto* wname = reinterpret_cast<const wchar_t*>(name.utf16());
    LSTATUS status;
    if (enabled) {
        const QString value = commandLine(m_program);
        // REG_SZ data is counted in bytes and ends with its NUL.
        status = RegSetValueExW(key, wname, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.utf16()),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    } else {
        status = RegDeleteValueW(key, wname);
        if (status == ERROR_FILE_NOT_FOUND)
            status = ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool WinAutostart::isEnabled() const
{
    const QString path = runKey();
    const QString name = valueName();
    return RegGetValueW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(path.utf16()),
                        reinterpret_cast<const wchar_t*>(name.utf16()), RRF_RT_REG_SZ, nullptr,
                        nullptr, nullptr) == ERROR_SUCCESS;
}
