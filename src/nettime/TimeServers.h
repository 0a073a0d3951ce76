#pragma once

#include <QList>
#include <QString>

// A Daytime server to ask for the time.
struct TimeServer {
    QString host;
    quint16 port = 13;

    friend bool operator==(const TimeServer&, const TimeServer&) = default;
};

namespace TimeServers {

// Under Software\LantoShut\Main: host:port entries separated by blanks,
// commas or semicolons ("127.0.0.1:1313 [::1]:13 time.example.org"); a host
// without a port means port 13. Absent or empty means the built-in list.
inline const QString SettingName = QStringLiteral("TimeServers");

// Never more connections than this at a time.
inline constexpr int Max = 14;

// Public servers of the national time service, in the order they are tried.
QList<TimeServer> builtIn();

// The servers a stored setting names, in its order: entries that are not a
// host with a port from 1 to 65535 are skipped, only the first Max are kept,
// and a setting that names none gives the built-in list.
QList<TimeServer> fromSetting(const QString& stored);

} // namespace TimeServers
