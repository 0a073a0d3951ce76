#include "about/Contact.h"

#include "platform/WebPage.h"

namespace Contact {

QString webSite()
{
    return WebPage::productSite();
}

QString email()
{
    return QStringLiteral(LANTOSHUT_SUPPORT_EMAIL);
}

QString supportChat()
{
    return QStringLiteral(LANTOSHUT_SUPPORT_CHAT);
}

QString chatGroups()
{
    return QStringLiteral(LANTOSHUT_CHAT_GROUPS);
}

QString sponsorPage()
{
    return QStringLiteral(LANTOSHUT_SPONSOR_PAGE);
}

} // namespace Contact
