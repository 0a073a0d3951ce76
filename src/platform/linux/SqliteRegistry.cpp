#include "platform/linux/SqliteRegistry.h"

#include "platform/linux/SqliteStatement.h"
#include "platform/linux/SqliteStoreParts.h"

#include <QFile>

#include <cerrno>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

QString fold(const QString& s)
{
    return s.toCaseFolded();
}

int exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The id of the key at the end of a path, in one statement: ?2 is the
// folded path with a backslash after every name, and each step of the walk
// takes one name off its front.
const char* const kFindKey = R"sql(
WITH RECURSIVE walk(id, rest) AS (
    SELECT 0, ?2
    UNION ALL
    SELECT k.id, substr(w.rest, instr(w.rest, '\') + 1)
    FROM walk AS w JOIN keys AS k
        ON k.hive = ?1 AND k.parent = w.id
        AND k.fold = substr(w.rest, 1, instr(w.rest, '\') - 1)
    WHERE w.rest <> '')
SELECT id FROM walk WHERE rest = '')sql";

} // namespace

SqliteRegistry::SqliteRegistry(sqlite3* db, const QString& path, bool readOnly)
    : m_db(db), m_path(path), m_readOnly(readOnly), m_localPath(QFile::encodeName(path))
{
}

SqliteRegistry::~SqliteRegistry()
{
    finalizeAll();
    // The log beside the path may be another store's by now: not ours to
    // write back or remove.
    if (pathState() != PathState::Ours)
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    else if (m_logDirty)
        settleLog();
    sqlite3_close_v2(m_db);
}

void SqliteRegistry::finalizeAll()
{
    m_findKey.reset();
    m_insertKey.reset();
    m_childKey.reset();
    m_queryValue.reset();
    m_setValue.reset();
    m_deleteValue.reset();
    m_begin.reset();
    m_commit.reset();
    m_dataVersion.reset();
}

std::unique_ptr<SqliteRegistry> SqliteRegistry::open(const QString& path, OpenResult* result,
                                                     QString* reason)
{
    SqliteStoreFile::Opened status;
    auto reg = open(path, Options{}, &status);
    *result = status.result;
    if (reason)
        *reason = status.detail.isEmpty() ? SqliteStoreFile::describe(status.cause) : status.detail;
    return reg;
}

std::unique_ptr<SqliteRegistry> SqliteRegistry::open(const QString& path, const Options& options,
                                                     SqliteStoreFile::Opened* status)
{
    *status = SqliteStoreFile::open(path, options);
    sqlite3* db = status->db;
    status->db = nullptr;
    if (!db)
        return nullptr;
    const bool readOnly = status->result != OpenResult::Ok;
    std::unique_ptr<SqliteRegistry> reg(new SqliteRegistry(db, path, readOnly));
    if (!reg->prepareAll()) {
        status->result = OpenResult::Unreadable;
        status->cause = Cause::IoError;
        status->detail = QString::fromUtf8(sqlite3_errmsg(db));
        return nullptr;
    }
    reg->m_options = options;
    reg->recordFile();
    return reg;
}

std::unique_ptr<SqliteRegistry> SqliteRegistry::openEmptyReadOnly()
{
    sqlite3* db = SqliteStoreFile::openEmpty();
    if (!db)
        return nullptr;
    std::unique_ptr<SqliteRegistry> reg(new SqliteRegistry(db, QString(), true));
    if (!reg->prepareAll())
        return nullptr;
    return reg;
}

bool SqliteRegistry::prepareAll()
{
    m_findKey = std::make_unique<Statement>(m_db, kFindKey);
    m_insertKey = std::make_unique<Statement>(
        m_db, "INSERT OR IGNORE INTO keys(hive, parent, name, fold) VALUES(?1, ?2, ?3, ?4)");
    m_childKey = std::make_unique<Statement>(
        m_db, "SELECT id FROM keys WHERE hive=?1 AND parent=?2 AND fold=?3");
    m_queryValue = std::make_unique<Statement>(
        m_db, "SELECT type, data FROM vals WHERE key_id=?1 AND fold=?2");
    m_setValue = std::make_unique<Statement>(
        m_db, "INSERT INTO vals(key_id, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
              "ON CONFLICT(key_id, fold) DO UPDATE SET type=excluded.type, data=excluded.data");
    m_deleteValue =
        std::make_unique<Statement>(m_db, "DELETE FROM vals WHERE key_id=?1 AND fold=?2");
    m_begin = std::make_unique<Statement>(m_db, "BEGIN");
    m_commit = std::make_unique<Statement>(m_db, "COMMIT");
    // Changes when another connection (this process's or another's) has
    // committed since this one last looked; our own writes leave it alone.
    m_dataVersion = std::make_unique<Statement>(m_db, "PRAGMA data_version");
    return m_findKey->ok() && m_insertKey->ok() && m_childKey->ok() && m_queryValue->ok() &&
           m_setValue->ok() && m_deleteValue->ok() && m_begin->ok() && m_commit->ok() &&
           m_dataVersion->ok();
}

long SqliteRegistry::errorCode(int rc) const
{
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return Success;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return AccessDenied;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Busy;
    case SQLITE_FULL:
        return DiskFull;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return BadDb;
    default:
        return IoFailed;
    }
}

Registry::Handle SqliteRegistry::newHandle(qint64 id)
{
    const Handle h = m_nextHandle++;
    m_handles.insert(h, {id, m_generation});
    return h;
}

long SqliteRegistry::keyId(Hive hive, const QStringList& segments, qint64* id)
{
    if (const long limit = registryPathLimit(segments); limit != Success)
        return limit;
    QString walk = fold(segments.join(QLatin1Char('\\')));
    walk += QLatin1Char('\\');
    Statement& st = *m_findKey;
    ResetGuard guard{st.get()};
    st.bind(1, static_cast<qint64>(hive));
    st.bind(2, walk);
    const int rc = st.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return errorCode(rc);
    *id = rc == SQLITE_ROW ? sqlite3_column_int64(st.get(), 0) : 0;
    return *id > 0 ? Success : FileNotFound;
}

long SqliteRegistry::resolve(Handle key, qint64* id) const
{
    const auto it = m_handles.constFind(key);
    // A key of the file that was at the path before: its id means
    // nothing in the file there now.
    if (it == m_handles.constEnd() || it->generation != m_generation)
        return InvalidHandle;
    *id = it->id;
    return Success;
}

long SqliteRegistry::resolveForWrite(Handle key, qint64* id) const
{
    const long rc = resolve(key, id);
    return rc == Success ? writable() : rc;
}

long SqliteRegistry::openKey(Hive hive, const QString& path, Handle* key)
{
    *key = 0;
    if (hive != LocalMachine && hive != CurrentUser)
        return InvalidHandle;
    if (m_readDepth == 0)
        followPath();
    qint64 id = 0;
    long rc = Success;
    if (m_readDepth > 0) {
        QHash<QString, qint64>& known = m_cache.keys[hive == LocalMachine ? 0 : 1];
        const auto it = known.constFind(path);
        if (it != known.constEnd()) {
            id = it.value();
            rc = id > 0 ? Success : FileNotFound;
        } else {
            rc = keyId(hive, registryPathSegments(path), &id);
            if (rc == Success || rc == FileNotFound) {
                m_cache.makeRoom();
                m_cache.keys[hive == LocalMachine ? 0 : 1].insert(path, id);
            }
        }
    } else {
        rc = keyId(hive, registryPathSegments(path), &id);
    }
    if (rc == Success)
        *key = newHandle(id);
    return rc;
}

long SqliteRegistry::insertPath(Hive hive, const QStringList& segments)
{
    qint64 parent = 0;
    for (const QString& segment : segments) {
        const QString folded = fold(segment);
        {
            Statement& st = *m_insertKey;
            ResetGuard guard{st.get()};
            st.bind(1, static_cast<qint64>(hive));
            st.bind(2, parent);
            st.bind(3, segment);
            st.bind(4, folded);
            if (const int rc = st.step(); rc != SQLITE_DONE)
                return errorCode(rc);
        }
        Statement& st = *m_childKey;
        ResetGuard guard{st.get()};
        st.bind(1, static_cast<qint64>(hive));
        st.bind(2, parent);
        st.bind(3, folded);
        const int rc = st.step();
        if (rc != SQLITE_ROW)
            return rc == SQLITE_DONE ? IoFailed : errorCode(rc);
        parent = sqlite3_column_int64(st.get(), 0);
    }
    return Success;
}

long SqliteRegistry::createKey(Hive hive, const QString& path, Handle* key)
{
    *key = 0;
    if (hive != LocalMachine && hive != CurrentUser)
        return InvalidHandle;
    if (m_readDepth == 0)
        followPath();
    const QStringList segments = registryPathSegments(path);
    qint64 id = 0;
    long rc = keyId(hive, segments, &id);
    if (rc == Success) {
        *key = newHandle(id);
        return Success;
    }
    if (rc != FileNotFound)
        return rc;
    if (rc = writable(); rc != Success)
        return rc;

    // Every missing key along the path, in one transaction: either the whole
    // path exists afterwards or nothing changed.
    const bool ownTransaction = !m_inBatch;
    if (ownTransaction) {
        const int begin = exec(m_db, "BEGIN IMMEDIATE");
        if (begin != SQLITE_OK)
            return errorCode(begin);
    }
    rc = insertPath(hive, segments);
    if (rc != Success) {
        if (ownTransaction)
            exec(m_db, "ROLLBACK");
        return rc;
    }
    if (ownTransaction) {
        const int commit = exec(m_db, "COMMIT");
        if (commit != SQLITE_OK) {
            exec(m_db, "ROLLBACK");
            return errorCode(commit);
        }
        m_logDirty = m_writeAhead;
    }
    m_cache.clear();
    if (rc = stillOurs(Success); rc != Success)
        return rc;
    rc = keyId(hive, segments, &id);
    if (rc == Success)
        *key = newHandle(id);
    return rc;
}

long SqliteRegistry::queryValue(Handle key, const QString& name, std::uint32_t* type, char* data,
                                std::uint32_t* size)
{
    qint64 id = 0;
    long rc = resolve(key, &id);
    if (rc != Success)
        return rc;
    if (!size && data)
        return InvalidParameter;
    if (name.size() > MaxValueNameLength)
        return NameTooLong;

    const StoredValue* value = nullptr;
    rc = readValue(id, name, &value);
    if (rc != Success)
        return rc;
    if (!value->found)
        return FileNotFound;

    return answerQuery(value->data, value->type, type, data, size);
}

long SqliteRegistry::readValue(qint64 id, const QString& name, const StoredValue** value)
{
    // Within a read group a value asked for again (its size, then its
    // bytes; or on the next tick of an unchanged store) is read once.
    if (m_readDepth > 0) {
        const auto it = m_cache.values.constFind({id, name});
        if (it != m_cache.values.constEnd()) {
            *value = &it.value();
            return Success;
        }
    }
    StoredValue read;
    {
        Statement& st = *m_queryValue;
        ResetGuard guard{st.get()};
        st.bind(1, id);
        st.bind(2, fold(name));
        const int step = st.step();
        if (step != SQLITE_ROW && step != SQLITE_DONE)
            return errorCode(step);
        read.found = step == SQLITE_ROW;
        if (read.found) {
            read.type = static_cast<std::uint32_t>(sqlite3_column_int64(st.get(), 0));
            const auto* blob = static_cast<const char*>(sqlite3_column_blob(st.get(), 1));
            read.data = QByteArray(blob, sqlite3_column_bytes(st.get(), 1));
        }
    }
    if (m_readDepth == 0) {
        m_value = std::move(read);
        *value = &m_value;
        return Success;
    }
    m_cache.makeRoom();
    *value = &m_cache.values.insert({id, name}, std::move(read)).value();
    return Success;
}

long SqliteRegistry::setValue(Handle key, const QString& name, std::uint32_t type,
                              const QByteArray& data)
{
    m_cache.clear();
    qint64 id = 0;
    const long rc = resolveForWrite(key, &id);
    if (rc != Success)
        return rc;
    if (name.size() > MaxValueNameLength)
        return NameTooLong;
    Statement& st = *m_setValue;
    ResetGuard guard{st.get()};
    st.bind(1, id);
    st.bind(2, name);
    st.bind(3, fold(name));
    st.bind(4, static_cast<qint64>(type));
    st.bind(5, data);
    const long written = errorCode(st.step());
    if (m_inBatch || written != Success)
        return written;
    m_logDirty = m_writeAhead;
    return stillOurs(written);
}

long SqliteRegistry::deleteValue(Handle key, const QString& name)
{
    m_cache.clear();
    qint64 id = 0;
    const long rc = resolveForWrite(key, &id);
    if (rc != Success)
        return rc;
    if (name.size() > MaxValueNameLength)
        return NameTooLong;
    Statement& st = *m_deleteValue;
    ResetGuard guard{st.get()};
    st.bind(1, id);
    st.bind(2, fold(name));
    const int step = st.step();
    if (step != SQLITE_DONE)
        return errorCode(step);
    if (sqlite3_changes(m_db) == 0)
        return FileNotFound;
    if (m_inBatch)
        return Success;
    m_logDirty = m_writeAhead;
    return stillOurs(Success);
}

long SqliteRegistry::closeKey(Handle key)
{
    return m_handles.remove(key) ? Success : InvalidHandle;
}

long SqliteRegistry::beginBatch()
{
    followPath();
    if (const long rc = writable(); rc != Success)
        return rc;
    if (m_inBatch || m_readTransaction)
        return Busy;
    const int rc = exec(m_db, "BEGIN IMMEDIATE");
    m_inBatch = rc == SQLITE_OK;
    return errorCode(rc);
}

long SqliteRegistry::commitBatch()
{
    if (!m_inBatch)
        return InvalidParameter;
    m_inBatch = false;
    m_cache.clear();
    // The file was taken from the path while the batch ran: none of it
    // lands where anybody will read it.
    if (pathState() != PathState::Ours) {
        exec(m_db, "ROLLBACK");
        return IoFailed;
    }
    const int rc = exec(m_db, "COMMIT");
    if (rc != SQLITE_OK) {
        exec(m_db, "ROLLBACK");
        return errorCode(rc);
    }
    m_logDirty = m_writeAhead;
    return stillOurs(Success);
}

void SqliteRegistry::rollbackBatch()
{
    if (!m_inBatch)
        return;
    m_inBatch = false;
    m_cache.clear();
    exec(m_db, "ROLLBACK");
}

void SqliteRegistry::ReadCache::clear()
{
    version = -1;
    keys[0].clear();
    keys[1].clear();
    values.clear();
}

void SqliteRegistry::ReadCache::makeRoom()
{
    if (keys[0].size() + keys[1].size() + values.size() < MaxEntries)
        return;
    const qint64 kept = version;
    clear();
    version = kept;
}

void SqliteRegistry::startReadTransaction()
{
    qint64 version = -1;
    {
        Statement& st = *m_begin;
        ResetGuard guard{st.get()};
        m_readTransaction = st.step() == SQLITE_DONE;
    }
    if (m_readTransaction) {
        Statement& st = *m_dataVersion;
        ResetGuard guard{st.get()};
        if (st.step() == SQLITE_ROW)
            version = sqlite3_column_int64(st.get(), 0);
    }
    if (version < 0 || version != m_cache.version) {
        m_cache.clear();
        m_cache.version = version;
    }
}

void SqliteRegistry::beginReads()
{
    // One read transaction: the group's reads see one committed state. Its
    // data version tells whether another connection has committed since the
    // last group; while none has, the cache is that state and the reads
    // cost no look-up in the file.
    if (m_readDepth == 0)
        followPath();
    if (m_readDepth++ > 0)
        return;
    if (m_inBatch || !sqlite3_get_autocommit(m_db)) {
        m_cache.clear();
        return;
    }
    if (m_logDirty)
        settleLog();
    startReadTransaction();
}

void SqliteRegistry::endReads()
{
    if (m_readDepth == 0 || --m_readDepth > 0)
        return;
    if (m_cache.version < 0)
        m_cache.clear();
    if (m_readTransaction) {
        m_readTransaction = false;
        Statement& st = *m_commit;
        ResetGuard guard{st.get()};
        st.step();
    }
}

bool SqliteRegistry::statPath(FileId* id) const
{
    struct stat st {};
    if (::stat(m_localPath.constData(), &st) != 0)
        return false;
    id->dev = st.st_dev;
    id->ino = st.st_ino;
    id->size = st.st_size;
    id->mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

void SqliteRegistry::recordFile()
{
    m_writeAhead = SqliteStoreFile::inWriteAheadMode(m_db);
    m_file.reset();
    m_refused.reset();
    FileId id;
    if (m_path.isEmpty() || !statPath(&id))
        return; // no store file: an empty store in memory stays as it is
    m_file = id;
    // Another file may have taken the path between SQLite's open and the
    // look above; then the one seen is not the one in use, and the next
    // check opens the one at the path.
    int moved = 0;
    const char* name = sqlite3_db_filename(m_db, "main");
    if (name && *name &&
        sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
        m_file = FileId{};
}

SqliteRegistry::PathState SqliteRegistry::pathState(FileId* now) const
{
    if (!m_file)
        return PathState::Ours;
    FileId id;
    if (!statPath(&id)) {
        // A folder we may no longer look into says nothing about the file.
        return errno == ENOENT || errno == ENOTDIR ? PathState::Gone : PathState::Ours;
    }
    if (now)
        *now = id;
    if (id.sameFile(*m_file))
        return PathState::Ours;
    // A file of 0 bytes is a store that a creator has only begun.
    return SqliteStoreFile::exists(m_path) ? PathState::Replaced : PathState::Gone;
}

bool SqliteRegistry::followsPath() const
{
    return pathState() == PathState::Ours;
}

long SqliteRegistry::writable() const
{
    // A write inside a read group would land in the group's transaction
    // and be committed, or dropped, with it: never one of ours.
    if (m_readDepth > 0)
        return Busy;
    if (pathState() != PathState::Ours)
        return IoFailed;
    return m_readOnly ? AccessDenied : Success;
}

long SqliteRegistry::stillOurs(long result) const
{
    return result == Success && pathState() != PathState::Ours ? IoFailed : result;
}

void SqliteRegistry::followPath()
{
    if (m_inBatch || m_readDepth > 0 || !sqlite3_get_autocommit(m_db))
        return;
    FileId candidate;
    if (pathState(&candidate) != PathState::Replaced)
        return;
    if (m_refused && m_refused->sameState(candidate))
        return;
    reopen(candidate);
}

void SqliteRegistry::reopen(const FileId& candidate)
{
    // The last state, for when the file in the store's place cannot be
    // used: reads go on from it and writes are refused.
    sqlite3* last = SqliteStoreFile::detail::memoryCopyOf(m_db);
    // The old connection goes first, and entirely: a second connection of
    // this process to a store at the same path would keep the log index
    // file open beside the first, and closing either drops the other's
    // locks on it. Nor may it write back or remove the log beside the path,
    // which may be the new store's by now.
    finalizeAll();
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    ++m_generation;
    m_cache.clear();
    m_value = {};
    m_logDirty = false;

    SqliteStoreFile::Options options = m_options;
    options.mayCreate = false;
    SqliteStoreFile::Opened opened = SqliteStoreFile::open(m_path, options);
    // Only the file itself will do; a copy read into memory (a store busy
    // or of the earlier layout) would not follow later changes.
    const char* name = opened.db ? sqlite3_db_filename(opened.db, "main") : nullptr;
    const bool inFile =
        name && *name && (opened.result == OpenResult::Ok || opened.result == OpenResult::ReadOnly);
    if (inFile) {
        m_db = opened.db;
        m_readOnly = opened.result != OpenResult::Ok;
        if (prepareAll()) {
            sqlite3_close(last);
            recordFile();
            return;
        }
        finalizeAll();
    }
    sqlite3_close(opened.db);
    m_db = last ? last : SqliteStoreFile::openEmpty();
    m_readOnly = true;
    m_writeAhead = false;
    prepareAll();
    // No file in use: whatever is at the path is tried again once it
    // changes.
    m_file = FileId{};
    m_refused = candidate;
}

void SqliteRegistry::settleLog()
{
    if (!m_file) {
        m_logDirty = false;
        return;
    }
    // Without waiting: when a reader is in the way, the next read group
    // tries again.
    sqlite3_busy_timeout(m_db, 0);
    const int rc =
        sqlite3_wal_checkpoint_v2(m_db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // A store still in the earlier write-ahead mode (another connection had
    // it open when we opened it) changes over as soon as nobody is in the
    // way; from then on it has no log to settle.
    if (rc == SQLITE_OK && !m_readOnly && SqliteStoreFile::useRollbackJournal(m_db))
        m_writeAhead = false;
    sqlite3_busy_timeout(m_db, m_options.busyTimeoutMs);
    m_logDirty = rc != SQLITE_OK;
}
