#include "app/ChannelFiles.h"

// A named pipe lives as long as its server and leaves nothing behind, and
// no other program can take its place while we serve it.
namespace ChannelFiles {

QByteArray socketId(const QString& path)
{
    Q_UNUSED(path);
    return QByteArrayLiteral("pipe");
}

bool removeStaleSocket(const QString& path)
{
    Q_UNUSED(path);
    return true;
}

qsizetype maxSocketPathBytes()
{
    // A pipe name may be up to 256 characters, "\\.\pipe\" included.
    return 240;
}

} // namespace ChannelFiles
