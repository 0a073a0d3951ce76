#include "platform/linux/SqliteWalIndex.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The index layout SQLite has used since WAL mode began: two copies of the
// header, then the checkpoint information.
constexpr std::uint32_t kIndexVersion = 3007000;
constexpr std::size_t kHeaderSize = std::tuple_size_v<SqliteWalIndex::Header>;
constexpr std::size_t kIsInitOffset = 12;

bool inWalMode(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        wal = mode && std::strcmp(mode, "wal") == 0;
    }
    sqlite3_finalize(st);
    return wal;
}

} // namespace

SqliteWalIndex::~SqliteWalIndex()
{
    if (m_map)
        munmap(const_cast<unsigned char*>(m_map), m_length);
}

bool SqliteWalIndex::open(sqlite3* db)
{
    if (m_map)
        return true;
    // A connection in WAL mode keeps its shared lock on the store, so no
    // other connection can take the store out of WAL mode or start its
    // index afresh while this one is open.
    const char* dbPath = sqlite3_db_filename(db, "main");
    if (!dbPath || !*dbPath || !inWalMode(db))
        return false;
    const std::string path = std::string(dbPath) + "-shm";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    void* map = MAP_FAILED;
    const std::size_t length = 2 * kHeaderSize;
    if (fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(length))
        map = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return false;
    m_map = static_cast<const volatile unsigned char*>(map);
    m_length = length;
    std::uint32_t version = 0;
    if (const std::optional<Header> h = header())
        std::memcpy(&version, h->data(), sizeof version);
    if (version != kIndexVersion) {
        munmap(map, length);
        m_map = nullptr;
        return false;
    }
    return true;
}

std::optional<SqliteWalIndex::Header> SqliteWalIndex::header() const
{
    if (!m_map)
        return std::nullopt;
    Header first{};
    Header second{};
    for (std::size_t i = 0; i < kHeaderSize; ++i)
        first[i] = m_map[i];
    std::atomic_thread_fence(std::memory_order_seq_cst);
    for (std::size_t i = 0; i < kHeaderSize; ++i)
        second[i] = m_map[kHeaderSize + i];
    if (first != second || first[kIsInitOffset] == 0)
        return std::nullopt;
    return first;
}
