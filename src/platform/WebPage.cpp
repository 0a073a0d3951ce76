#include "platform/WebPage.h"

#include "platform/Shell.h"

#include <QUrl>

namespace WebPage {

QString productSite()
{
    return QStringLiteral(LANTOSHUT_WEBSITE);
}

QString checked(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url.toString(QUrl::FullyEncoded);
}

bool open(Shell& shell, const QString& address)
{
    const QString page = checked(address);
    return !page.isEmpty() && shell.open(page);
}

} // namespace WebPage
