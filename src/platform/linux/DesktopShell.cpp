#include "platform/linux/DesktopShell.h"

#include "platform/linux/FileLimit.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

bool DesktopShell::open(const QString& pathOrUrl)
{
    const QUrl url = QFileInfo::exists(pathOrUrl) ? QUrl::fromLocalFile(pathOrUrl)
                                                  : QUrl::fromUserInput(pathOrUrl);
    if (!url.isValid())
        return false;
    const FileLimit::ForChildren sessionLimit;
    return QDesktopServices::openUrl(url);
}

bool DesktopShell::start(const QString& program, const QStringList& arguments,
                         const QString& workingDirectory, WindowStyle)
{
    // An X11 desktop has no portable way to ask for a program's first window
    // state; the program decides for itself.
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable())
        return false;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    process.setStandardInputFile(QProcess::nullDevice());
    const FileLimit::ForChildren sessionLimit;
    return process.startDetached();
}
