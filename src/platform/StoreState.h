#pragma once

#include <QString>

// What stands in the way of using the user's settings as they are stored.
enum class StoreCause {
    None,
    DiskFull,     // no space left (also: over quota)
    NoPermission, // the store or its folder may not be read or written
    Busy,         // another program holds the store and did not let go in time
    NoMemory,
    IoError,     // any other failure of the disk or the file system
    Damaged,     // the store is corrupt or not a store at all
    NotOurs,     // another program's database
    NotAFile,    // a folder or a device in the store's place
    NewerLayout, // written by a later version of this program
};

// How the settings store came up at start-up, for what the user is told.
struct StoreState {
    enum class Notice {
        None,
        Recovered,   // the old store was unreadable and is now at movedTo
        ReadOnly,    // settings can be read but changes will not be kept
        Unavailable, // no usable store at all: an empty one that keeps nothing
    };
    Notice notice = Notice::None;
    // Why ReadOnly or Unavailable; for Recovered, why the store was moved.
    StoreCause cause = StoreCause::None;
    QString movedTo;
    bool noFile = false; // Unavailable because no store could be made
    QString detail;      // the system's own words, for the log
};
