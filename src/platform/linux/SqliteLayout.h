#pragma once

struct sqlite3;

// The tables of the settings file and the stamp that marks it as ours.
// Layout 2 keeps each key as its parent and its own name; layout 1 kept the
// whole path in every key, which grew with the square of the depth.
namespace SqliteLayout {

// "LSRG": a foreign SQLite file put in our place is recognised instead of
// being written into.
constexpr int kApplicationId = 0x4C535247;
constexpr int kLayoutVersion = 2;
constexpr int kEarlierLayoutVersion = 1;

// Tables and stamp in one transaction: a file is either ours, whole, or
// untouched.
int stampNew(sqlite3* db);

// Rewrites the keys of layout 1 as layout 2 in one transaction, keeping
// every key's id (the values point at it).
int migrate(sqlite3* db);

int exec(sqlite3* db, const char* sql);
// The first column of the first row of sql.
int intQuery(sqlite3* db, const char* sql, int* value);

} // namespace SqliteLayout
