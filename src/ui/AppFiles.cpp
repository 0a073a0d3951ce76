#include "ui/AppFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace AppFiles {

QString programDir()
{
    return QCoreApplication::applicationDirPath();
}

QString asset(const QString& name)
{
    const QDir dir(programDir());
    for (const QString& candidate :
         {dir.filePath(name), dir.filePath(QStringLiteral("../share/lantoshut/") + name),
          QDir(QStringLiteral(LANTOSHUT_DATADIR)).filePath(name)}) {
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    return {};
}

QString helperProgram(const QString& name)
{
    const QDir dir(programDir());
    const QString beside = dir.filePath(name);
    const QString installed = dir.filePath(QStringLiteral("../libexec/lantoshut/") + name);
    if (!QFileInfo(beside).isFile() && QFileInfo(installed).isFile())
        return QDir::cleanPath(installed);
    return beside;
}

} // namespace AppFiles
