#pragma once

#include <QString>

// Where the program finds its read-only files: beside the executable (the
// build tree, a portable copy) or in the installed data folder.
namespace AppFiles {

QString programDir();

// The full path of a data file, or "" when it is nowhere to be found.
QString asset(const QString& name);

} // namespace AppFiles
