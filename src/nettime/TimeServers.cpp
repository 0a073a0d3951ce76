#include "nettime/TimeServers.h"

#include <QRegularExpression>

namespace TimeServers {

namespace {

bool parseEntry(const QString& entry, TimeServer* server)
{
    QString host = entry;
    QString port; // empty: the Daytime port
    if (entry.startsWith(u'[')) {
        // [IPv6 address] or [IPv6 address]:port
        const qsizetype close = entry.indexOf(u']');
        if (close < 0)
            return false;
        host = entry.mid(1, close - 1);
        const QString rest = entry.mid(close + 1);
        if (!rest.isEmpty() && (!rest.startsWith(u':') || rest.size() == 1))
            return false;
        port = rest.mid(1);
    } else if (const qsizetype colon = entry.indexOf(u':'); colon >= 0) {
        host = entry.left(colon);
        port = entry.mid(colon + 1);
        if (port.isEmpty() || port.contains(u':'))
            return false; // a bare IPv6 address needs its brackets
    }
    if (host.isEmpty())
        return false;
    server->host = host;
    server->port = 13;
    if (!port.isEmpty()) {
        bool ok = false;
        const uint number = port.toUInt(&ok);
        if (!ok || number == 0 || number > 65535)
            return false;
        server->port = static_cast<quint16>(number);
    }
    return true;
}

} // namespace

QList<TimeServer> builtIn()
{
    static const char* const hosts[Max] = {
        "time.nist.gov",       "time-a-g.nist.gov",   "time-b-g.nist.gov",   "time-c-g.nist.gov",
        "time-d-g.nist.gov",   "time-e-g.nist.gov",   "time-a-wwv.nist.gov", "time-b-wwv.nist.gov",
        "time-c-wwv.nist.gov", "time-d-wwv.nist.gov", "time-e-wwv.nist.gov", "time-a-b.nist.gov",
        "time-b-b.nist.gov",   "time-c-b.nist.gov",
    };
    QList<TimeServer> servers;
    for (const char* host : hosts)
        servers.append({QLatin1String(host), 13});
    return servers;
}

QList<TimeServer> fromSetting(const QString& stored)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    QList<TimeServer> servers;
    const QStringList entries = stored.split(separators, Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        TimeServer server;
        if (parseEntry(entry, &server))
            servers.append(server);
        if (servers.size() == Max)
            break;
    }
    return servers.isEmpty() ? builtIn() : servers;
}

} // namespace TimeServers
