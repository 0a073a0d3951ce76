#pragma once

// Pieces that opening the settings file shares with making it and with
// reading it through a private copy.

#include "platform/linux/SqliteStoreFile.h"

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace SqliteStoreFile::detail {

int quickCheck(sqlite3* db, bool* ok);
bool damagedResult(int rc);
QString sqliteWords(sqlite3* db, int rc);
// -1 when there is no such file.
qint64 fileSize(const QString& path);
// No file, or a file of 0 bytes with no log beside it: a store that a
// process began and never finished. Nothing is lost by making it afresh.
bool notYetMade(const QString& path);
QByteArray localName(const QString& path);
Cause causeFromErrno(int error);

// Makes the store whole in a temporary file beside it and then puts it in
// place in one step (see SqliteStoreMake.cpp).
bool createStore(const QString& path, Cause* cause, QString* detail);
// The store as last committed, in memory, read through a private copy of
// the file and its log; null with *rc set when it cannot be read.
sqlite3* snapshot(const QString& path, int* rc);
// What db holds, copied into a store in memory; null when it cannot be.
sqlite3* memoryCopyOf(sqlite3* db);

} // namespace SqliteStoreFile::detail
