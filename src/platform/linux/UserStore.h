#pragma once

#include "platform/StoreState.h"
#include "platform/linux/SqliteRegistry.h"

#include <memory>

// The user's settings file, opened the way the app needs it. Only a file
// that SQLite itself calls damaged, or another program's database, is moved
// aside (never deleted) for a fresh store. A full disk, a busy store, a
// missing right or an I/O error never moves or replaces the file: the app
// then reads the store as it is (or, when even that fails, runs on the
// defaults in memory) and tries again at its next start.
struct UserStore : StoreState {
    std::unique_ptr<SqliteRegistry> registry;
};

// $XDG_CONFIG_HOME/lantoshut/registry.sqlite3
QString defaultStorePath();

// How long the app waits for another program's write before it tells the
// user the store is busy: short enough that a window never freezes.
constexpr int kAppBusyTimeoutMs = 300;

UserStore openUserStore(const QString& path);
