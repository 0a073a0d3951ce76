#pragma once

#include <QString>
#include <QStringList>

// Where the program finds its read-only files, always relative to its own
// executable so that a relocated or unpacked tree works like /usr:
//   installed   <prefix>/bin/lantoshut, <prefix>/share/lantoshut/<asset>,
//               <prefix>/libexec/lantoshut/<helper>
//   build tree  everything beside the executable in build/bin/
namespace AppFiles {

QString programDir();

// The full path of a data file, or "" when it is nowhere to be found.
QString asset(const QString& name);

// A helper program of ours. The path beside the executable when it is
// nowhere, so the failed start names a sensible file.
QString helperProgram(const QString& name);

// The same lookups for a program living in programDir.
QString assetIn(const QString& programDir, const QString& name);
QString helperIn(const QString& programDir, const QString& name);

// One line for each file the program ships but cannot find from programDir,
// saying where it looked; empty when the installation is whole.
QStringList missingFilesIn(const QString& programDir);

// Writes missingFilesIn(programDir()) to the log, once at start-up.
void warnAboutMissingFiles();

} // namespace AppFiles
