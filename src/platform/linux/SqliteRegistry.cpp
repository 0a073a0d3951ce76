#include "platform/linux/SqliteRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cstring>
#include <sqlite3.h>

namespace {

// Marks the file as ours ("LSRG"), so a foreign SQLite file put in its place
// is recognised instead of being written into.
constexpr int kApplicationId = 0x4C535247;
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 2000;

const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys(
    id   INTEGER PRIMARY KEY,
    hive INTEGER NOT NULL,
    path TEXT NOT NULL,
    fold TEXT NOT NULL,
    UNIQUE(hive, fold));
CREATE TABLE IF NOT EXISTS vals(
    key_id INTEGER NOT NULL REFERENCES keys(id),
    name   TEXT NOT NULL,
    fold   TEXT NOT NULL,
    type   INTEGER NOT NULL,
    data   BLOB NOT NULL,
    PRIMARY KEY(key_id, fold)) WITHOUT ROWID;
)sql";

QString fold(const QString& s)
{
    return s.toCaseFolded();
}

int exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

int intPragma(sqlite3* db, const char* sql, int* value)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            *value = sqlite3_column_int(st, 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return rc;
}

// quick_check reads every page: a file that is damaged past its header is
// caught here, at start-up, rather than at some later read.
int quickCheck(sqlite3* db, bool* ok)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            *ok = text && std::strcmp(text, "ok") == 0;
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return rc;
}

QString describe(sqlite3* db, int rc)
{
    if (db)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

} // namespace

QStringList registryPathSegments(const QString& path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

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

SqliteRegistry::SqliteRegistry(sqlite3* db, const QString& path, bool readOnly)
    : m_db(db), m_path(path), m_readOnly(readOnly)
{
}

SqliteRegistry::~SqliteRegistry()
{
    m_findKey.reset();
    m_insertKey.reset();
    m_queryValue.reset();
    m_setValue.reset();
    m_deleteValue.reset();
    sqlite3_close_v2(m_db);
}

std::unique_ptr<SqliteRegistry> SqliteRegistry::open(const QString& path, OpenResult* result,
                                                     QString* reason)
{
    auto fail = [&](OpenResult r, sqlite3* db, int rc) -> std::unique_ptr<SqliteRegistry> {
        *result = r;
        if (reason)
            *reason = describe(db, rc);
        sqlite3_close_v2(db);
        return nullptr;
    };

    const QFileInfo info(path);
    const bool existed = info.exists();
    if (existed && !info.isFile()) {
        *result = OpenResult::NotADatabase;
        if (reason)
            *reason = QStringLiteral("not a file");
        return nullptr;
    }
    // Our store is never empty once made; a zero-length file is one that was
    // cut off, and the user should hear that the settings are gone.
    if (existed && info.size() == 0) {
        *result = OpenResult::NotADatabase;
        if (reason)
            *reason = QStringLiteral("empty file");
        return nullptr;
    }
    if (!existed && !QDir().mkpath(info.absolutePath())) {
        *result = OpenResult::CannotCreate;
        if (reason)
            *reason = QStringLiteral("cannot create folder %1").arg(info.absolutePath());
        return nullptr;
    }

    const QByteArray file = QFile::encodeName(path);
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(file.constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        return fail(existed ? OpenResult::NotADatabase : OpenResult::CannotCreate, db, rc);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 0);

    bool readOnly = sqlite3_db_readonly(db, "main") == 1;
    bool healthy = false;
    rc = existed ? quickCheck(db, &healthy) : SQLITE_OK;
    if (existed && (rc == SQLITE_CANTOPEN || rc == SQLITE_READONLY)) {
        // A store in WAL mode whose folder we may not write: its -shm file
        // cannot be made. Read the file as it stands, and refuse writes.
        sqlite3_close_v2(db);
        db = nullptr;
        const QByteArray uri =
            QByteArray("file:") + QUrl::toPercentEncoding(path, "/") + QByteArray("?immutable=1");
        rc = sqlite3_open_v2(uri.constData(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK)
            return fail(OpenResult::NotADatabase, db, rc);
        readOnly = true;
        rc = quickCheck(db, &healthy);
    }
    if (existed && (rc != SQLITE_OK || !healthy))
        return fail(OpenResult::NotADatabase, db, rc == SQLITE_OK ? SQLITE_CORRUPT : rc);

    int appId = 0;
    rc = intPragma(db, "PRAGMA application_id", &appId);
    if (rc != SQLITE_OK)
        return fail(OpenResult::NotADatabase, db, rc);
    if (appId != 0 && appId != kApplicationId)
        return fail(OpenResult::NotADatabase, db, SQLITE_NOTADB);
    // An unstamped file is set up only when it holds nothing yet (or just our
    // own two tables, from a start cut short before the stamp): another
    // program's database is never written into.
    if (appId == 0) {
        int tables = 0;
        int ours = 0;
        rc = intPragma(db, "SELECT count(*) FROM sqlite_master WHERE type='table'", &tables);
        if (rc == SQLITE_OK)
            rc = intPragma(db,
                           "SELECT count(*) FROM sqlite_master WHERE type='table' "
                           "AND name IN ('keys','vals')",
                           &ours);
        if (rc != SQLITE_OK || (tables != 0 && !(tables == 2 && ours == 2)))
            return fail(OpenResult::NotADatabase, db, rc == SQLITE_OK ? SQLITE_NOTADB : rc);
    }

    if (!readOnly) {
        exec(db, "PRAGMA journal_mode=WAL");
        exec(db, "PRAGMA synchronous=FULL");
        exec(db, "PRAGMA foreign_keys=ON");
        if (appId == 0) {
            // Tables and stamp in one transaction: a file is either ours,
            // whole, or untouched.
            const QByteArray setup = QByteArray("BEGIN IMMEDIATE;") + QByteArray(kSchema) +
                                     QByteArray("PRAGMA application_id=") +
                                     QByteArray::number(kApplicationId) +
                                     QByteArray(";PRAGMA user_version=") +
                                     QByteArray::number(kSchemaVersion) + QByteArray(";COMMIT;");
            rc = exec(db, setup.constData());
            if (rc != SQLITE_OK) {
                exec(db, "ROLLBACK");
                return fail(existed ? OpenResult::NotADatabase : OpenResult::CannotCreate, db, rc);
            }
        }
    }

    std::unique_ptr<SqliteRegistry> reg(new SqliteRegistry(db, path, readOnly));
    if (!reg->prepareAll()) {
        *result = OpenResult::NotADatabase;
        if (reason)
            *reason = describe(db, SQLITE_ERROR);
        return nullptr;
    }
    *result = readOnly ? OpenResult::ReadOnly : OpenResult::Ok;
    return reg;
}

std::unique_ptr<SqliteRegistry> SqliteRegistry::openEmptyReadOnly()
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK ||
        exec(db, kSchema) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    std::unique_ptr<SqliteRegistry> reg(new SqliteRegistry(db, QString(), true));
    if (!reg->prepareAll())
        return nullptr;
    return reg;
}

bool SqliteRegistry::prepareAll()
{
    m_findKey = std::make_unique<Statement>(m_db, "SELECT id FROM keys WHERE hive=?1 AND fold=?2");
    m_insertKey = std::make_unique<Statement>(
        m_db, "INSERT OR IGNORE INTO keys(hive, path, fold) VALUES(?1, ?2, ?3)");
    m_queryValue = std::make_unique<Statement>(
        m_db, "SELECT type, data FROM vals WHERE key_id=?1 AND fold=?2");
    m_setValue = std::make_unique<Statement>(
        m_db, "INSERT INTO vals(key_id, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
              "ON CONFLICT(key_id, fold) DO UPDATE SET type=excluded.type, data=excluded.data");
    m_deleteValue =
        std::make_unique<Statement>(m_db, "DELETE FROM vals WHERE key_id=?1 AND fold=?2");
    return m_findKey->ok() && m_insertKey->ok() && m_queryValue->ok() && m_setValue->ok() &&
           m_deleteValue->ok();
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
    m_handles.insert(h, id);
    return h;
}

long SqliteRegistry::keyId(Hive hive, const QString& path, qint64* id) const
{
    const QStringList segments = registryPathSegments(path);
    if (segments.isEmpty())
        return BadPathname;
    Statement& st = *m_findKey;
    ResetGuard guard{st.get()};
    st.bind(1, static_cast<qint64>(hive));
    st.bind(2, fold(segments.join(QLatin1Char('\\'))));
    const int rc = st.step();
    if (rc == SQLITE_ROW) {
        *id = sqlite3_column_int64(st.get(), 0);
        return Success;
    }
    return rc == SQLITE_DONE ? FileNotFound : errorCode(rc);
}

long SqliteRegistry::resolve(Handle key, qint64* id) const
{
    const auto it = m_handles.constFind(key);
    if (it == m_handles.constEnd())
        return InvalidHandle;
    *id = it.value();
    return Success;
}

long SqliteRegistry::resolveForWrite(Handle key, qint64* id) const
{
    const long rc = resolve(key, id);
    return rc == Success && m_readOnly ? AccessDenied : rc;
}

long SqliteRegistry::openKey(Hive hive, const QString& path, Handle* key)
{
    *key = 0;
    if (hive != LocalMachine && hive != CurrentUser)
        return InvalidHandle;
    qint64 id = 0;
    const long rc = keyId(hive, path, &id);
    if (rc == Success)
        *key = newHandle(id);
    return rc;
}

long SqliteRegistry::createKey(Hive hive, const QString& path, Handle* key)
{
    *key = 0;
    if (hive != LocalMachine && hive != CurrentUser)
        return InvalidHandle;
    qint64 id = 0;
    long rc = keyId(hive, path, &id);
    if (rc == Success) {
        *key = newHandle(id);
        return Success;
    }
    if (rc != FileNotFound)
        return rc;
    if (m_readOnly)
        return AccessDenied;

    // Every missing key along the path, in one transaction: either the whole
    // path exists afterwards or nothing changed.
    const bool ownTransaction = !m_inBatch;
    if (ownTransaction) {
        const int begin = exec(m_db, "BEGIN IMMEDIATE");
        if (begin != SQLITE_OK)
            return errorCode(begin);
    }
    const QStringList segments = registryPathSegments(path);
    QString prefix;
    int step = SQLITE_DONE;
    for (const QString& segment : segments) {
        prefix = prefix.isEmpty() ? segment : prefix + QLatin1Char('\\') + segment;
        Statement& st = *m_insertKey;
        ResetGuard guard{st.get()};
        st.bind(1, static_cast<qint64>(hive));
        st.bind(2, prefix);
        st.bind(3, fold(prefix));
        step = st.step();
        if (step != SQLITE_DONE)
            break;
    }
    if (step != SQLITE_DONE) {
        if (ownTransaction)
            exec(m_db, "ROLLBACK");
        return errorCode(step);
    }
    if (ownTransaction) {
        const int commit = exec(m_db, "COMMIT");
        if (commit != SQLITE_OK) {
            exec(m_db, "ROLLBACK");
            return errorCode(commit);
        }
    }
    rc = keyId(hive, path, &id);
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

    Statement& st = *m_queryValue;
    ResetGuard guard{st.get()};
    st.bind(1, id);
    st.bind(2, fold(name));
    const int step = st.step();
    if (step == SQLITE_DONE)
        return FileNotFound;
    if (step != SQLITE_ROW)
        return errorCode(step);

    const auto stored = static_cast<std::uint32_t>(sqlite3_column_int64(st.get(), 0));
    const void* blob = sqlite3_column_blob(st.get(), 1);
    const auto length = static_cast<std::uint32_t>(sqlite3_column_bytes(st.get(), 1));
    if (type)
        *type = stored;
    if (!size)
        return Success;
    const std::uint32_t capacity = *size;
    *size = length;
    if (!data)
        return Success;
    if (capacity < length)
        return MoreData;
    if (length > 0)
        std::memcpy(data, blob, length);
    return Success;
}

long SqliteRegistry::setValue(Handle key, const QString& name, std::uint32_t type,
                              const QByteArray& data)
{
    qint64 id = 0;
    const long rc = resolveForWrite(key, &id);
    if (rc != Success)
        return rc;
    Statement& st = *m_setValue;
    ResetGuard guard{st.get()};
    st.bind(1, id);
    st.bind(2, name);
    st.bind(3, fold(name));
    st.bind(4, static_cast<qint64>(type));
    st.bind(5, data);
    return errorCode(st.step());
}

long SqliteRegistry::deleteValue(Handle key, const QString& name)
{
    qint64 id = 0;
    const long rc = resolveForWrite(key, &id);
    if (rc != Success)
        return rc;
    Statement& st = *m_deleteValue;
    ResetGuard guard{st.get()};
    st.bind(1, id);
    st.bind(2, fold(name));
    const int step = st.step();
    if (step != SQLITE_DONE)
        return errorCode(step);
    return sqlite3_changes(m_db) > 0 ? Success : FileNotFound;
}

long SqliteRegistry::closeKey(Handle key)
{
    return m_handles.remove(key) ? Success : InvalidHandle;
}

bool SqliteRegistry::beginBatch()
{
    if (m_readOnly || m_inBatch)
        return false;
    m_inBatch = exec(m_db, "BEGIN IMMEDIATE") == SQLITE_OK;
    return m_inBatch;
}

bool SqliteRegistry::commitBatch()
{
    if (!m_inBatch)
        return false;
    m_inBatch = false;
    if (exec(m_db, "COMMIT") == SQLITE_OK)
        return true;
    exec(m_db, "ROLLBACK");
    return false;
}

void SqliteRegistry::rollbackBatch()
{
    if (!m_inBatch)
        return;
    m_inBatch = false;
    exec(m_db, "ROLLBACK");
}

QList<SqliteRegistry::KeyInfo> SqliteRegistry::keys() const
{
    QList<KeyInfo> result;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT hive, path FROM keys ORDER BY hive DESC, fold", -1, &st,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto hive = static_cast<Hive>(sqlite3_column_int64(st, 0));
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            result.append({hive, QString::fromUtf8(text)});
        }
    }
    sqlite3_finalize(st);
    return result;
}

QList<SqliteRegistry::ValueInfo> SqliteRegistry::values(Handle key) const
{
    QList<ValueInfo> result;
    qint64 id = 0;
    if (resolve(key, &id) != Success)
        return result;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT name, type, data FROM vals WHERE key_id=?1 ORDER BY fold",
                           -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(st, 1, id);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const auto type = static_cast<std::uint32_t>(sqlite3_column_int64(st, 1));
            const auto* blob = static_cast<const char*>(sqlite3_column_blob(st, 2));
            const int bytes = sqlite3_column_bytes(st, 2);
            result.append({QString::fromUtf8(name), type, QByteArray(blob, bytes)});
        }
    }
    sqlite3_finalize(st);
    return result;
}
