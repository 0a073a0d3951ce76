#pragma once

#include <QByteArray>
#include <QString>

// What the single-instance channel needs to know about its socket file,
// answered by each system in its own way (a Windows pipe has no file).
namespace ChannelFiles {

// Names the socket at path (its device and inode); empty when no socket is
// there. A socket put where ours was has another name.
QByteArray socketId(const QString& path);

// Clears path for a new socket: a socket of this user left there by a
// program that ended is removed. false when something else is there (a
// file, a folder, another user's socket), which is never touched.
bool removeStaleSocket(const QString& path);

// The longest socket path the system takes, in bytes.
qsizetype maxSocketPathBytes();

} // namespace ChannelFiles
