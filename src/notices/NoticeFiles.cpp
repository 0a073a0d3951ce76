#include "notices/NoticeFiles.h"

#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStandardPaths>

namespace NoticeFiles {

namespace {
// The lines of a file, without their line ends; none when it cannot be read.
QList<QByteArray> lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> result = file.readAll().split('\n');
    // The line end of the last line does not start another one.
    if (result.last().isEmpty())
        result.removeLast();
    for (QByteArray& line : result) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return result;
}
} // namespace

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/lantoshut");
}

int FileLineCount(const QString& path)
{
    return static_cast<int>(lines(path).size());
}

QString FileReadLine(const CodePage& codePage, const QString& path, int n)
{
    const QList<QByteArray> all = lines(path);
    if (n < 1 || n > all.size())
        return {};
    return codePage.toUnicode(all[n - 1]);
}

bool replace(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace NoticeFiles
