#include "ui/AppFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace AppFiles {

namespace {

QString installedDataDir(const QString& programDir)
{
    return QDir::cleanPath(programDir + QStringLiteral("/../share/lantoshut"));
}

QString installedHelperDir(const QString& programDir)
{
    return QDir::cleanPath(programDir + QStringLiteral("/../libexec/lantoshut"));
}

// The installed folder first: /usr/bin may well hold another package's
// program called "snapshot", and it must never be started in place of ours.
QString firstFile(const QString& installedDir, const QString& programDir, const QString& name)
{
    for (const QString& dir : {installedDir, QDir::cleanPath(programDir)}) {
        const QString candidate = dir + u'/' + name;
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

// A program's file name on this system: "snapshot.exe" on Windows.
QString executable(const QString& name)
{
    return name + QStringLiteral(LANTOSHUT_EXECUTABLE_SUFFIX);
}

struct Shipped {
    const char* name;
    QString (*installedDir)(const QString& programDir);
};

// The files an installation must hold; the read-me is optional, as "软件说明"
// quietly does nothing without it.
const Shipped kShipped[] = {
    {"adamant.she", installedDataDir},
    {"tixing.wav", installedDataDir},
    {"snapshot", installedHelperDir},
};

} // namespace

QString programDir()
{
    return QCoreApplication::applicationDirPath();
}

QString assetIn(const QString& programDir, const QString& name)
{
    return firstFile(installedDataDir(programDir), programDir, name);
}

QString helperIn(const QString& programDir, const QString& name)
{
    const QString file = executable(name);
    const QString found = firstFile(installedHelperDir(programDir), programDir, file);
    return found.isEmpty() ? QDir::cleanPath(programDir) + u'/' + file : found;
}

QString asset(const QString& name)
{
    return assetIn(programDir(), name);
}

QString helperProgram(const QString& name)
{
    return helperIn(programDir(), name);
}

QStringList missingFilesIn(const QString& programDir)
{
    QStringList lines;
    for (const Shipped& file : kShipped) {
        const QString installedDir = file.installedDir(programDir);
        const QString name = file.installedDir == installedHelperDir
                                 ? executable(QString::fromUtf8(file.name))
                                 : QString::fromUtf8(file.name);
        if (firstFile(installedDir, programDir, name).isEmpty())
            lines << QStringLiteral("missing file %1 (looked in %2 and %3)")
                         .arg(name, installedDir, QDir::cleanPath(programDir));
    }
    return lines;
}

void warnAboutMissingFiles()
{
    for (const QString& line : missingFilesIn(programDir()))
        qWarning().noquote() << line;
}

} // namespace AppFiles
