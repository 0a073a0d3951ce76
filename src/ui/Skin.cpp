#include "ui/Skin.h"

#include <QApplication>
#include <QFile>

namespace Skin {

bool attach(QApplication& app, const QString& path)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    // A style sheet is a few kilobytes; anything big is not ours.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty() || bytes.contains('\0'))
        return false;
    // Qt drops a sheet it cannot parse and keeps its default look.
    app.setStyleSheet(QString::fromUtf8(bytes));
    return true;
}

} // namespace Skin
