#include "notices/NoticeServer.h"

#include "settings/KeyLayout.h"
#include "settings/ModReg.h"

#include <QUrl>

QString NoticeServer::target(const QString& path) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    if (port != 80)
        url.setPort(port);
    url.setPath(path);
    return url.toString(QUrl::FullyEncoded);
}

namespace NoticeServers {

NoticeServer builtIn()
{
    return fromText(QStringLiteral(LANTOSHUT_NOTICE_SERVER));
}

NoticeServer fromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Read as the authority of a web address, so that nothing but a host
    // and a port gets through: no user, no path, no query.
    const QUrl url(QStringLiteral("http://") + trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        !url.path().isEmpty() || url.hasQuery() || url.hasFragment() || url.port() == 0)
        return {};
    return {url.host(), static_cast<quint16>(url.port(80))};
}

NoticeServer configured(ModReg& reg)
{
    const QString stored = reg.RegReadString(Registry::LocalMachine, Key::Main, SettingName);
    return stored.trimmed().isEmpty() ? builtIn() : fromText(stored);
}

} // namespace NoticeServers
