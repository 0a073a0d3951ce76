#pragma once

#include <QString>

class Shell;

// Web pages the program opens in the desktop's browser. Only http:// and
// https:// addresses are ever handed on: an address from a build setting or
// a file must not start some other program or open a local file.
namespace WebPage {

// The product web site's home page, as the build sets it.
QString productSite();

// An http:// or https:// address with a host; the form to hand on, or ""
// for anything else.
QString checked(const QString& address);

// Opens the page when it is a web address; false when it was refused or
// could not be opened.
bool open(Shell& shell, const QString& address);

} // namespace WebPage
