#pragma once

#include "platform/linux/SqliteRegistry.h"

#include <memory>

// The user's settings file, opened the way the app needs it: a file we cannot
// read is moved aside (never deleted) and a fresh store takes its place; a
// store we may not write is used read-only.
struct UserStore {
    enum class Notice {
        None,
        Recovered,   // the old file was unreadable and is now at movedTo
        ReadOnly,    // settings can be read but changes will not be kept
        Unavailable, // no usable file at all: an empty store that keeps nothing
    };
    std::unique_ptr<SqliteRegistry> registry;
    Notice notice = Notice::None;
    QString movedTo;
};

// $XDG_CONFIG_HOME/lantoshut/registry.sqlite3
QString defaultStorePath();

UserStore openUserStore(const QString& path);
