#include "about/ReadMe.h"

#include "platform/Shell.h"
#include "ui/AppFiles.h"

#include <QFileInfo>

namespace ReadMe {

QString path()
{
    return AppFiles::asset(FileName);
}

void open(Shell& shell, const QString& path)
{
    // Read-only or hidden does not matter; it only has to be a file.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        shell.open(path);
}

} // namespace ReadMe
