#pragma once

#include <array>
#include <cstddef>
#include <optional>

struct sqlite3;

// The header of the shared index of a store in WAL mode (its "-shm" file),
// read straight from memory. Every commit of any connection rewrites the
// header before other connections can see the commit, so an unchanged
// header means that nothing was committed: a check without a system call,
// a lock or a statement. The header is kept twice and written copy two
// first, so a read that finds the copies unequal met a writer at work.
class SqliteWalIndex {
public:
    using Header = std::array<unsigned char, 48>;

    SqliteWalIndex() = default;
    ~SqliteWalIndex();
    SqliteWalIndex(const SqliteWalIndex&) = delete;
    SqliteWalIndex& operator=(const SqliteWalIndex&) = delete;

    // Maps the index of the main database of db. False, and the watch
    // stays closed, when the store is not in WAL mode, has no index file
    // or the index has a layout this code does not know.
    bool open(sqlite3* db);
    bool isOpen() const { return m_map != nullptr; }
    // The header now; nothing while a writer is rewriting it, while the
    // index is not set up, or when no index is open.
    std::optional<Header> header() const;

private:
    const volatile unsigned char* m_map = nullptr;
    std::size_t m_length = 0;
};
