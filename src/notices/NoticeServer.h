#pragma once

#include <QString>

class ModReg;

// Where the notices are fetched from: a host and a TCP port.
struct NoticeServer {
    QString host;
    quint16 port = 80;

    // No server: the download never connects anywhere.
    bool isSet() const { return !host.isEmpty(); }
    // The request target for a file on the server: an absolute address,
    // since the request carries no Host line.
    QString target(const QString& path) const;

    friend bool operator==(const NoticeServer&, const NoticeServer&) = default;
};

namespace NoticeServers {

// Under Software\LantoShut\Main: "host" or "host:port" (an IPv6 address in
// brackets), port 80 when none is given. Replaces the server the build names.
inline const QString SettingName = QStringLiteral("NoticeServer");

// The server the build names (LANTOSHUT_NOTICE_SERVER); none by default.
NoticeServer builtIn();

// "host" or "host:port"; no server for anything else.
NoticeServer fromText(const QString& text);

// The stored setting when there is one, else the build's server. A stored
// setting that names no usable server means none, never the build's.
NoticeServer configured(ModReg& reg);

} // namespace NoticeServers
