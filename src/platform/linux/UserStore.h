#pragma once

#include "platform/linux/SqliteRegistry.h"

#include <memory>

// The user's settings file, opened the way the app needs it. Only a file
// that SQLite itself calls damaged, or another program's database, is moved
// aside (never deleted) for a fresh store. A full disk, a busy store, a
// missing right or an I/O error never moves or replaces the file: the app
// then reads the store as it is (or, when even that fails, runs on the
// defaults in memory) and tries again at its next start.
struct UserStore {
    enum class Notice {
        None,
        Recovered,   // the old file was unreadable and is now at movedTo
        ReadOnly,    // settings can be read but changes will not be kept
        Unavailable, // no usable file at all: an empty store that keeps nothing
    };
    std::unique_ptr<SqliteRegistry> registry;
    Notice notice = Notice::None;
    // Why ReadOnly or Unavailable; for Recovered, why the file was moved.
    SqliteRegistry::Cause cause = SqliteRegistry::Cause::None;
    QString movedTo;
    bool noFile = false; // Unavailable because no store could be made
    QString detail;      // the system's own words, for the log
};

// $XDG_CONFIG_HOME/lantoshut/registry.sqlite3
QString defaultStorePath();

// How long the app waits for another program's write before it tells the
// user the store is busy: short enough that a window never freezes.
constexpr int kAppBusyTimeoutMs = 300;

UserStore openUserStore(const QString& path);
