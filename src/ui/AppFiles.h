#pragma once

#include <QString>

// Where the program finds its read-only files: beside the executable (the
// build tree, a portable copy) or in the installed data folder.
namespace AppFiles {

QString programDir();

// The full path of a data file, or "" when it is nowhere to be found.
QString asset(const QString& name);

// A helper program of ours: beside the executable (the build tree, a
// portable copy) or in the installed helper folder. The path beside the
// executable when it is nowhere.
QString helperProgram(const QString& name);

} // namespace AppFiles
