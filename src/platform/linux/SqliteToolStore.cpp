// The settings file as lantoshut-reg opens it. It shares the file with a
// running lantoshut (the busy timeout lets both wait their turn) and never
// repairs a damaged store: only the app moves a bad file aside.

#include "platform/ToolStore.h"
#include "platform/linux/SqliteRegistry.h"
#include "platform/linux/UserStore.h"

#include <algorithm>
#include <unistd.h>

namespace {

// How long a command waits for a write of the app or of another command
// before it gives up with "busy".
constexpr int kBusyTimeoutMs = 5000;

QStringList folded(const QString& path)
{
    return path.toCaseFolded().split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

class SqliteToolStore final : public ToolStore {
public:
    SqliteToolStore(std::unique_ptr<SqliteRegistry> registry, StoreCause cause)
        : m_registry(std::move(registry)), m_cause(cause)
    {
    }

    Registry& registry() override { return *m_registry; }
    bool isReadOnly() const override { return m_registry->isReadOnly(); }

    QList<KeyInfo> keys(bool allHives, Registry::Hive hive, const QString& rootPath) override
    {
        const QStringList root = allHives ? QStringList() : folded(rootPath);
        struct Found {
            SqliteRegistry::KeyInfo info;
            QStringList sortKey;
        };
        QList<Found> found;
        for (const SqliteRegistry::KeyInfo& info : m_registry->keys()) {
            if (!allHives && info.hive != hive)
                continue;
            const QStringList segments = folded(info.path);
            if (segments.size() < root.size() ||
                !std::equal(root.begin(), root.end(), segments.begin()))
                continue;
            found.append({info, segments});
        }
        std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
            if (a.info.hive != b.info.hive)
                return a.info.hive == Registry::LocalMachine;
            return a.sortKey < b.sortKey;
        });
        QList<KeyInfo> result;
        for (const Found& f : found)
            result.append({f.info.hive, f.info.path});
        return result;
    }

    QList<ValueInfo> values(Registry::Handle key) override
    {
        QList<ValueInfo> result;
        for (const SqliteRegistry::ValueInfo& v : m_registry->values(key))
            result.append({v.name, v.type, v.data});
        return result;
    }

    QString describe(long code) const override
    {
        switch (code) {
        case Registry::AccessDenied:
            if (m_cause != StoreCause::None)
                return QStringLiteral("设置存储无法写入: ") + SqliteStoreFile::describe(m_cause);
            return {};
        case Registry::Busy:
            return SqliteStoreFile::describe(StoreCause::Busy);
        case Registry::DiskFull:
            return SqliteStoreFile::describe(StoreCause::DiskFull);
        default:
            return {};
        }
    }

private:
    std::unique_ptr<SqliteRegistry> m_registry;
    StoreCause m_cause;
};

} // namespace

QString ToolStore::location()
{
    return QStringLiteral("$XDG_CONFIG_HOME/lantoshut/registry.sqlite3");
}

std::unique_ptr<ToolStore> ToolStore::open(bool mayWrite, bool mayCreate, QString* error)
{
    const QString path = defaultStorePath();
    SqliteRegistry::Options options;
    options.mayWrite = mayWrite;
    options.mayCreate = mayCreate;
    options.busyTimeoutMs = kBusyTimeoutMs;
    SqliteStoreFile::Opened status;
    auto registry = SqliteRegistry::open(path, options, &status);
    if (registry)
        return std::make_unique<SqliteToolStore>(std::move(registry), status.cause);
    QString why = SqliteStoreFile::describe(status.cause);
    if (!status.detail.isEmpty() && status.detail != why)
        why += QStringLiteral(" (") + status.detail + QLatin1Char(')');
    switch (status.result) {
    case SqliteRegistry::OpenResult::CannotCreate:
        *error = QStringLiteral("无法创建设置存储 %1: %2").arg(path, why);
        break;
    case SqliteRegistry::OpenResult::NotADatabase:
        // The one case the app moves the file aside (and keeps it).
        *error = QStringLiteral("无法使用设置存储 %1: %2;lantoshut 下次启动时会把这样的文件"
                                "移到一旁,另建新的设置存储")
                     .arg(path, why);
        break;
    default:
        *error = QStringLiteral("无法读取设置存储 %1: %2").arg(path, why);
        break;
    }
    return nullptr;
}

QStringList toolArguments(int argc, char* argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    return args;
}

bool standardOutputIsTerminal()
{
    return isatty(STDOUT_FILENO) != 0;
}

void setBinaryStandardOutput() {}
