// What one save costs on the SQLite store as the program keeps it (a
// rollback journal that is gone after each write, synchronous=FULL), next
// to the write-ahead log earlier versions kept. The journal costs more
// syncs per write; it buys a file that is the whole store at rest, so a
// backup put in its place is never read through another file's log.
//
// Runs in a folder on the disk the store would live on: the current folder,
// or LANTOSHUT_BENCH_DIR (a tmpfs such as /tmp syncs nothing and would
// measure nothing).
#include "platform/linux/IconvCodePage.h"
#include "platform/linux/SqliteRegistry.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <sqlite3.h>

namespace {

struct Store {
    explicit Store(bool writeAhead)
    {
        const QString base = qEnvironmentVariable("LANTOSHUT_BENCH_DIR", QDir::currentPath());
        dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/bench-store-XXXXXX"));
        const QString path = dir->filePath(QStringLiteral("registry.sqlite3"));
        SqliteRegistry::OpenResult result{};
        registry = SqliteRegistry::open(path, &result);
        if (!registry || result != SqliteRegistry::OpenResult::Ok)
            std::abort();
        if (writeAhead) {
            // The file put into write-ahead mode behind the store's back, as
            // an earlier version kept it; the store's connection follows the
            // file's mode from its next write on.
            sqlite3* other = nullptr;
            sqlite3_open(QFile::encodeName(path).constData(), &other);
            sqlite3_exec(other, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }
        reg = std::make_unique<ModReg>(*registry, codePage);
        reg->InitDefaultSettings();
    }
    ~Store()
    {
        reg.reset();
        registry.reset();
    }
    std::unique_ptr<QTemporaryDir> dir;
    IconvCodePage codePage;
    std::unique_ptr<SqliteRegistry> registry;
    std::unique_ptr<ModReg> reg;
};

// One value, as a tick box of a dialog saves it.
void BM_SaveOneValue(benchmark::State& state)
{
    Store store(state.range(0) != 0);
    int n = 0;
    for (auto _ : state)
        store.reg->RegWriteString(Registry::LocalMachine, Key::Main, QStringLiteral("IsPromt"),
                                  QString::number(++n % 2));
}

// The eight values of "定时关机设置" as one batch.
void BM_SaveDialog(benchmark::State& state)
{
    Store store(state.range(0) != 0);
    int n = 0;
    for (auto _ : state) {
        ModReg::WriteBatch save(*store.reg);
        for (int i = 0; i < 8; ++i)
            store.reg->RegWriteString(Registry::LocalMachine, Key::Shut,
                                      QStringLiteral("v%1").arg(i), QString::number(++n));
        benchmark::DoNotOptimize(save.commit());
    }
}

} // namespace

// Argument 0: the rollback journal the program keeps; 1: the earlier
// write-ahead log.
BENCHMARK(BM_SaveOneValue)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_SaveDialog)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3);

BENCHMARK_MAIN();
