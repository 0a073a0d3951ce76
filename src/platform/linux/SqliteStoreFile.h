#pragma once

#include "platform/StoreState.h"

#include <QString>

struct sqlite3;

// The settings file itself: making it, opening it, telling a damaged file
// from one that only cannot be used right now, and bringing a file of the
// earlier layout up to date. Reading and writing keys and values is
// SqliteRegistry's part.
namespace SqliteStoreFile {

// What stands in the way of using the file as it is.
using Cause = ::StoreCause;

enum class Result {
    Ok,           // readable and writable
    ReadOnly,     // readable; every write is refused
    NotMade,      // no store yet and none was to be made: an empty store
    NotADatabase, // damaged or not ours: the caller may move it aside
    CannotCreate, // no store yet, and none can be made
    Unreadable,   // the store is there but cannot be read now; left untouched
};

struct Options {
    // false for commands that only read: nothing is made, set up or
    // migrated in the file; a store of the earlier layout is read through a
    // private copy.
    bool mayWrite = true;
    // false for commands that change values but never make a store: with
    // no store yet, an empty one that refuses every write.
    bool mayCreate = true;
    // How long a read or write waits for another program's write.
    int busyTimeoutMs = 2000;
};

struct Opened {
    sqlite3* db = nullptr; // for the caller to close; null on failure
    Result result = Result::Ok;
    Cause cause = Cause::None; // why ReadOnly, NotADatabase, CannotCreate, Unreadable
    QString detail;            // the system's or SQLite's own words, for logs
};

Opened open(const QString& path, const Options& options);

// False when there is no store yet: no file, or a file of 0 bytes that a
// creator never finished (which counts as no store, not as damage).
bool exists(const QString& path);

// A store in memory with the tables in place.
sqlite3* openEmpty();

// Puts a store that may be written into the journal mode the program
// keeps every store in (see the .cpp); false while it could not yet.
bool useRollbackJournal(sqlite3* db);
// True for a store still in the earlier write-ahead mode.
bool inWriteAheadMode(sqlite3* db);

// The cause behind an SQLite result code, with the system's errno where
// SQLite kept one.
Cause causeOf(int sqliteResult, int systemErrno);

// One plain English line for the command-line tool.
QString describe(Cause cause);

} // namespace SqliteStoreFile
