#pragma once

// A prepared statement of the registry, kept for the life of the connection.

#include "platform/linux/SqliteRegistry.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

class SqliteRegistry::Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        m_rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_st, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_rc == SQLITE_OK && m_st; }
    sqlite3_stmt* get() const { return m_st; }

    void bind(int i, qint64 v) { sqlite3_bind_int64(m_st, i, v); }
    void bind(int i, const QString& s)
    {
        const QByteArray utf8 = s.toUtf8();
        sqlite3_bind_text(m_st, i, utf8.constData(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
    }
    void bind(int i, const QByteArray& b)
    {
        // A zero-length blob must still be a blob, not NULL.
        sqlite3_bind_blob(m_st, i, b.isEmpty() ? "" : b.constData(), static_cast<int>(b.size()),
                          SQLITE_TRANSIENT);
    }
    int step() { return sqlite3_step(m_st); }
    // Leaves the statement ready for its next use, releasing its read lock.
    void reset()
    {
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
    }

private:
    sqlite3_stmt* m_st = nullptr;
    int m_rc = SQLITE_ERROR;
};

namespace {
// Resets a statement on every way out of a function.
struct ResetGuard {
    sqlite3_stmt* st;
    ~ResetGuard()
    {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
};
} // namespace
