#pragma once

#include <QString>

// How people reach us, as the about box shows it. Every item is a build
// setting (see CMakeLists.txt here; the web site is the one the desktop
// clock's menu opens too), so a distributor sets them in one place. The
// defaults are samples that belong to no one.
namespace Contact {

// The product web site's home page.
QString webSite();
// The support e-mail address.
QString email();
// The customer service chat numbers, as shown.
QString supportChat();
// The chat group numbers, as shown.
QString chatGroups();
// The sponsor's page that "支持我们请点击这里" offers as the browser's
// start page.
QString sponsorPage();

} // namespace Contact
